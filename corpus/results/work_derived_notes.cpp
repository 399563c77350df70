// The notes of a run: the standard notes, the text-settings notes, timing
// notes, notes added during and after the computation, and the
// file-information text.
#include <cmath>
#include <new>
#include <optional>

#include "corpus/input/TagHandlingGeneral.h"
#include "corpus/input/corv_minimal.h"
#include "corpus/input/file_editing.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/win/Process.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/languages_and_locales.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/records/wdef.h"
#include "runtime/records/wdef_utils.h"
#include "runtime/strings/WinGenOk.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"

namespace cv {

namespace {

// Selection rules are numbered 1 to 28 both in the notes and in ContextsText.
constexpr uint16_t kSelectionContexts = 28;
// TDateTime counts days, so multiplying by this gives milliseconds.
constexpr int64_t kMsecsPerDay = 86400000;

// The user's name; empty when the system cannot tell it.
std::u16string CurrentUser() {
    // Any Exception from the registry read gives an empty name, so the notes are still written.
    try {
        return Registry_Current_User();
    } catch (const Exception&) {
        return {};
    }
}

// Detail lines start with one tab. Selection rules under them use two.
void AddDetail(TStrings& notes, const std::u16string& s) { notes.Add(u"\t" + s); }

// The text of each selection context 1 to 28 followed by ","; the last ","
// becomes a blank.
template <class GetContext>
std::u16string ContextsText(GetContext get) {
    // All 28 contexts are written, empty ones included, unlike StartStandardNotes, which skips
    // rules whose length_of_seek is 0 or less. The trailing comma becomes a blank.
    std::u16string s;
    for (uint16_t rule = 1; rule <= kSelectionContexts; ++rule) {
        TSelectTextFile_RecW rec{};
        get(rule, rec);
        s += TSelectTextFile_RecWToString(rec) + u",";
    }
    if (!s.empty() && s.back() == u',') s.back() = u' ';
    return s;
}

}  // namespace

// The elapsed time is rounded to whole milliseconds. NaN, negative values and more than 1e15 ms
// give empty text, and so does 200 ms or less. For example 201 ms gives "took 201 ms", 42.7 s
// gives "took 42 seconds", and 1 h 2 min 5 s gives "took 62:05", because hours are folded into the
// minutes.
std::u16string TimingNoteTookText(TDateTime elapsed) {
    const double ms_total = std::nearbyint(elapsed * static_cast<double>(kMsecsPerDay));
    if (!(ms_total >= 0) || ms_total > 1e15) return {};
    const int64_t total = static_cast<int64_t>(ms_total);
    const int64_t ms = total % 1000;
    const int64_t seconds = total / 1000 % 60;
    const int64_t minutes = total / 60000 % 60;
    const int64_t hours = total / 3600000;
    if (hours == 0 && minutes == 0 && seconds == 0 && ms < 201) return {};
    if (hours > 0 || minutes > 0)
        return Format(u"took %s", {Format(u"%.2d:%.2d", {static_cast<long long>(hours * 60 + minutes),
                                                         static_cast<long long>(seconds)})});
    if (seconds > 0) return Format(u"took %d seconds", {static_cast<long long>(seconds)});
    return Format(u"took %d ms", {static_cast<long long>(ms)});
}

// The notes are cleared, so anything added before this call is lost. They are rebuilt in this
// order: list type name, text number (except in simple_list mode), extra, user, date and version,
// text formats, header, tags, selections, lemma files, then text settings.
void TCorvaneholder::StartStandardNotes(int32_t n, const std::u16string&, const std::u16string& extra) {
    TStrings& notes = *fNotes;
    notes.Clear();
    notes.Add(MainFile.ListType < kListTypeCount ? list_type_as_string[MainFile.ListType] : std::u16string());
    if (Global_batch_mode != simple_list) notes.Add(u"# " + Format(u"%d", {n}));
    if (!extra.empty()) notes.Add(extra);

    TVersionAndDateRec version{};
    GetVersionInfo(version);
    notes.Add(Format(u"for %s, %s (Corvane version %s)",
                     {CurrentUser(), DateTimeToStr(Now()), FixedWideToString(version.version)}));

    // Mixed formats give one line in place of the per-format flags, each of which would otherwise
    // add its own line.
    if (mixed_text_formats) {
        AddDetail(notes, u"varied text formats in the text files");
    } else {
        const TFileHandledRec& f = AllFileHandledInfo;
        if (f.HTML_text) AddDetail(notes, u"HTML text");
        if (f.within_a_zip) AddDetail(notes, u"Zipped text");
        if (f.This_text_is_unicode) AddDetail(notes, u"Unicode");
        if (f.UTFSigned) AddDetail(notes, u"UTF-8");
        if (f.Had_to_convert_to_unicode) AddDetail(notes, Format(u"converted to %s", {u"Unicode"}));
    }

    // The header line appears only when a header is set, and it carries how many texts it cut.
    const std::u16string header = GetEndOfTextHeader();
    if (!header.empty())
        AddDetail(notes, Format(u"document header = %s", {header}) + u" (" +
                             Format(u"cut in %d texts", {GetTimesEndOfTextHeaderCut()}) + u")");

    textsett_rec32 buffer_settings;
    GetTextSettings(buffer_settings);
    if (buffer_settings.clear_default_markup)
        AddDetail(notes, Format(u"%s = %s (span: %d)", {u"tags to ignore",
                                                        IgnoreTag_TypeToString(buffer_settings.ignore_tags),
                                                        GetIgnoreTagsSpan()}));

    if (TextTagHandler) {
        const TTextTagHandler& tags = *TextTagHandler;
        if (GetTagsTranslateWanted())
            AddDetail(notes, Format(u"%d tags to translate handled",
                                    {static_cast<long long>(tags.ArrayOfTranslationTagfileTags.size())}));
        if (GetTagsWanted())
            AddDetail(notes,
                      Format(u"%d tagfile tags handled", {static_cast<long long>(tags.ArrayOfTagfileTags.size())}));
        if (GetTagsExcludeWanted())
            AddDetail(notes, Format(u"%d tagfile exclude-tags handled",
                                    {static_cast<long long>(tags.ArrayOfTagFileExcludeTags.size())}));
    }

    if (GetTextSelectingWithin()) {
        AddDetail(notes, u"selecting sections within texts");
        for (uint16_t rule = 1; rule <= kSelectionContexts; ++rule) {
            TSelectTextFile_RecW rec{};
            GetTextSelectWithinContext(rule, rec);
            // Rules without a seek length are skipped. Rules that are neither an include nor an
            // exclude add no line.
            if (rec.length_of_seek <= 0) continue;
            const std::u16string context = TSelectTextFile_RecWToString(rec);
            if (rec.ato_necessario == incluir_and || rec.ato_necessario == incluir_or)
                notes.Add(u"\t\t" + Format(u"keeping %s", {context}));
            else if (rec.ato_necessario == excluir_and || rec.ato_necessario == excluir_or)
                notes.Add(u"\t\t" + Format(u"cutting %s", {context}));
        }
        if (TextTagHandler) {
            const TPartsOfTextFileCountsRec& counts = TextTagHandler->Parts_of_text_counts();
            // Cut and kept counts are noted only when above zero.
            if (counts.cut_count > 0)
                notes.Add(u"\t\t" + Format(u"%.0n cut", {static_cast<double>(counts.cut_count)}));
            if (counts.keep_count > 0)
                notes.Add(u"\t\t" + Format(u"%.0n kept", {static_cast<double>(counts.keep_count)}));
        }
    }

    if (GetTextSelectingAtAll()) AddDetail(notes, u"handling only texts containing certain sections");

    // One line is added per loaded file kind, in the order lemma, match, stop, relation.
    for (TLemmaMatchStopOptions kind : {as_lemma, as_match, as_stop, as_relation})
        if (Global_stopLemmaMatchLoaded[kind])
            AddDetail(notes, LemmaMatchStopFileTypeStr(kind, GetLemmaMatchStopFilename(current_tool_var, kind)));

    AppendTextSettingsNotes();
}

// Language, font and flags come from ftextsettings, while the eight markers come from the current
// buffer settings.
void TCorvaneholder::AppendTextSettingsNotes() {
    TStrings& notes = *fNotes;
    const fixed_lang_details_rec32& language = ftextsettings.language_info;
    AddDetail(notes, Format(u"Language used : %s", {FixedWideToString(language.nome)}));
    AddDetail(notes, Format(u"font = %s; size: %d",
                            {FixedWideToString(language.new_win_font.fontname), int{language.new_win_font.fontsize}}));

    const std::u16string middles = TenWideCharTostring(language.allowable_middle_letters);
    if (!middles.empty()) {
        const bool left = language.allow_middles_at_left, right = language.allow_middles_at_right;
        // Both flags give "anywhere", left alone gives "start", right alone gives "end", and
        // neither gives "middle".
        const char16_t* where = left && right ? u"anywhere" : left ? u"start" : right ? u"end" : u"middle";
        AddDetail(notes, Format(u"%s symbols treated as characters: ", {middles}) +
                             Format(u"allowed in word: %s", {where}));
    }
    // The numbers line is left out for tt_Vadodevuz.
    if (current_tool_var != tt_Vadodevuz)
        AddDetail(notes, Format(u"%s included: %s", {u"numbers", BooleanToStr(ftextsettings.numbers_included)}));
    AddDetail(notes, Format(u"hyphens separate words: %s", {BooleanToStr(language.hyphen_breaks_word)}));

    // Entry i describes markers[i], for i from 0 to 7 in this order.
    static const char16_t* const kMarkerFormats[8] = {
        u"sentence start marked: %s", u"sentence end marked: %s", u"paragraph start marked: %s",
        u"paragraph end marked: %s",  u"heading start marked: %s", u"heading end marked: %s",
        u"section start marked: %s",  u"section end marked: %s"};
    for (int i = 0; i < 8; ++i) {
        textsett_rec32 now;  // read each time, as the buffer may change
        GetTextSettings(now);
        const text_segment_rec& marker = now.standard_markers.markers[i];
        std::u16string value;
        // Auto-processed markers show "auto". Others show their text with encoded line breaks and
        // tabs made readable, or "(not marked)" when it is empty.
        if (marker.auto_process) {
            value = u"auto";
        } else {
            value = EncodedCRLFTABToReadableStr(FixedWideToString(marker.marker));
            if (value.empty()) value = u"(not marked)";
        }
        AddDetail(notes, Format(kMarkerFormats[i], {value}));
    }
    // The count of texts is noted only when positive.
    if (fTotalTextsToProcess > 0)
        AddDetail(notes, Format(u"%.0n texts to process", {static_cast<double>(fTotalTextsToProcess)}));
}

// List types outside the table, and times that TimingNoteTookText renders as empty, add nothing.
void TCorvaneholder::AddATimingNote(list_type t) {
    if (t >= kListTypeCount) return;
    const std::u16string took = TimingNoteTookText(Global_process_times[t]);
    if (took.empty()) return;
    AddDetail(*fNotes, list_type_as_string[t] + u" (" + took + u")");
}

void TCorvaneholder::AddOneDuringMainComputationNote(const std::u16string& s) {
    if (!s.empty()) AddDetail(*fNotes, s);
}

// A later note is headed by an untabbed line with date and user, then added as a detail. Empty
// text adds neither line.
void TCorvaneholder::AddOneLaterNote(const std::u16string& s) {
    if (s.empty()) return;
    fNotes->Add(Format(u"*** %s: (%s) ***", {DateTimeToStr(Now()), CurrentUser()}));
    AddOneDuringMainComputationNote(s);
}

// Blank lines are skipped, and each kept line becomes a tabbed detail.
void TCorvaneholder::AddNoteDetails(const TStrings& lines) {
    for (int32_t i = 0; i < lines.Count(); ++i)
        if (!lines[i].empty()) AddDetail(*fNotes, lines[i]);
}

// s always starts with one blank. Each active selection kind appends its label and all 28
// contexts, and both kinds can appear one after the other.
void TCorvaneholder::SelectingOrCuttingTextFiles(std::u16string& s) {
    s = u" ";
    if (GetTextSelectingAtAll())
        s += u"ONLY IF" + std::u16string(u": ") +
             ContextsText([](uint16_t rule, TSelectTextFile_RecW& rec) { GetTextSelectAtAllString(rule, rec); });
    if (GetTextSelectingWithin())
        s += u"PARTS" + std::u16string(u": ") +
             ContextsText([](uint16_t rule, TSelectTextFile_RecW& rec) { GetTextSelectWithinContext(rule, rec); });
}

// The new extension holds the hour and minute, for example "(1432)_FileInfo.txt" at 14:32. The
// file goes beside the saved file when that exists; otherwise it goes in the last opened folder,
// or the default folder, under SuggestedFilename.
void TCorvaneholder::FileInfoFilename(std::u16string& name) {
    const std::u16string ext = Format(u"%s_FileInfo.txt", {u"(" + FormatDateTime(u"hhnn", Now()) + u")"});
    if (!SavedFilename.empty() && DriveAndFileExist(SavedFilename)) {
        name = ChangedFileExt(SavedFilename, ext);
        return;
    }
    std::u16string folder = GetLastOpenedFolder(current_tool_var);
    if (folder.empty()) folder = GetDefaultFolder(current_tool_var);
    name = FolderWithDelimiter(folder) + ChangedFileExt(SuggestedFilename, ext);
}

// A name with a non-null object counts as found, others as missing. Each line is numbered from 1
// with a tab, and each group gets its heading only when it has entries.
bool TCorvaneholder::CopyFilenamesInfoToNotepad(const TStrings& names) {
    TStringList found, missing;
    for (int32_t i = 0; i < names.Count(); ++i)
        (names.Objects(i) ? found : missing).Add(Format(u"%d", {i + 1}) + u"\t" + names[i]);
    TStringList text;
    if (found.Count() > 0) {
        text.Add(Format(u"%.0n found", {static_cast<double>(found.Count())}));
        text.AddStrings(found);
    }
    if (missing.Count() > 0) {
        text.Add(Format(u"%s not found", {Format(u"%d", {missing.Count()})}));
        text.AddStrings(missing);
    }
    std::u16string name;
    return ShownAsFileInfo(text, name);
}

// False means the save failed. The result of opening in Notepad is not checked.
bool TCorvaneholder::ShownAsFileInfo(TStringList& text, std::u16string& name) {
    FileInfoFilename(name);
    if (!SavedAsUTF16WithMark(text, name)) return false;
    OpenInNotepad(0, name, GetDefaultFolder(current_tool_var));
    return true;
}

}  // namespace cv

namespace cv {

namespace {

// SavedAsUTF16WithMark's save, write filling the file.
bool SavedTextWithinMemory(const std::u16string& file_name, const std::function<void(TStream&)>& write) {
    // When available memory is known and below kTextSaveMemory, the save is not started and the
    // shell gets the memory-short message. When it is unknown, the save goes ahead. A bad_alloc
    // during the save gets the same message; any other exception is posted to the shell, and both
    // give false.
    try {
        const std::optional<uint64_t> room = AvailableMemoryBytes();
        if (room && *room < kTextSaveMemory) throw std::bad_alloc();
        return SaveThroughTemporaryFile(file_name, [&](TStream& stream) {
            write(stream);
            return true;
        });
    } catch (const std::bad_alloc&) {
        PostMemoryShortToShell(u"Not enough memory to save " + file_name + u": not saved");
        return false;
    } catch (...) {
        PostCaughtFailureToShell();
        return false;
    }
}

}  // namespace

// The BOM setting stays on the list after the call. Text is written as UTF-16 little-endian.
bool SavedAsUTF16WithMark(TStringList& lines, const std::u16string& file_name) {
    lines.SetWriteBOM(true);
    return SavedTextWithinMemory(file_name, [&](TStream& stream) { lines.SaveToStream(stream, encUTF16LE); });
}

// count lines are taken from the callback and written with CRLF between them, through the same
// memory check and temporary-file save.
bool SavedLinesAsUTF16WithMark(int32_t count, const std::function<bool(int32_t, std::u16string&)>& line,
                               const std::u16string& file_name) {
    return SavedTextWithinMemory(file_name, [&](TStream& stream) {
        WriteLinesToStream(stream, count, line, u"\r\n", true, encUTF16LE);
    });
}

// This returns a copy of the buffer's current settings by value.
textsett_rec32 BufferTextSettings() {
    textsett_rec32 s;
    GetTextSettings(s);
    return s;
}

}  // namespace cv
