// The dadezidance hits report: text by text, how often each search word of
// the host occurs in the current tool's texts, with up to ten example lines
// per search word, written as UTF-16 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

class TDadezidanceList;

// Appends to s the report text of one search word: the label
// "(<sw + 1>) <typed>", a TAB and the hits; when hits > 0 up to
// min(10, example_lines) examples, each TAB "(m) <line>" cut to the
// text-only width, the second and later after CR LF TAB. The examples are the
// list's lines of search word example_sw, or every line when it is -1. A text
// left out of the run has "skipped (<skipped>)" in place of its hits.
void AddHitsReportLine(std::u16string& s, TDadezidanceList& list, int32_t sw, const std::u16string& typed,
                       int32_t hits, int32_t example_lines, int32_t example_sw, std::u16string_view skipped = {});

// The report of ComputeDadezidanceHits; answers the hits counted.
//
// One search word at a time: an entry per search word holding the results of
// the texts where it occurs (and of the last text), separated by CR LF; the
// host's progress-bar procedure hears i * 100 div n before word i. All words
// together: per text its full name, then an entry with one label line per
// search word, counted over that text alone.
//
// The entries are left in the notes of the current tool's list of files to
// process. When hits were counted they are written to report_file (a mark,
// then each entry and CR LF, UTF-16 LE) through a temporary file; a report
// that cannot be written is logged and answers 0. A run that a stop left
// short writes nothing: an earlier report stays as it was, the host is told
// "stopped: hits report not written (N of M texts read); PATH as it was"
// ("...; no earlier report at PATH" when there was none; with " for search
// word K of W" after "read" one word at a time), the
// notes begin with "stopped after ..." and the answer is 0. The dadezidance
// holder is freed and the host's search words are left as they were.
//
// Hits wanted below 0 is refused: a failure is posted, nothing is read or
// written, 0. Example lines below 1 give reports without examples; more than
// 10 give 10.
int32_t ComputeDadezidanceHitsReport(const std::u16string& report_file, int32_t hits_wanted, int32_t example_lines,
                                     bool one_search_word_at_a_time);

}  // namespace cv
