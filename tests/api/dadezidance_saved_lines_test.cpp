// The lines of a dadezidance as hosts and files receive them, against golden
// digests: for each case (a common word, several search words with duplicate
// removal, UTF-16 texts, an 8-bit text before a UTF-16 one, tagged texts, a
// text of several chunks resorted, wide horizons with a context word) the
// dadezidance is computed through the exports, every line row and collocate
// row is taken, and the results file (without the notes, which tell the time
// of the run) and the text export are saved. Each is reduced to an FNV-1a
// digest (the results file after the texts' folder is replaced by a fixed
// name) and compared with tests/fixtures/dadezidance/
// saved_lines/<case>.txt, which also shows each line's context so that a
// difference can be read. CV_WRITE_GOLDEN_LINES=<folder> writes the golden
// files there instead of comparing (with each results file as compared, to
// look into).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/CV_General_API_holders.h"
#include "dadezidance/kwicker_base_holder.h"
#include "suite/tokenpool/TOKENPOOL7.h"
#include "platform/vcl/DateUtils.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "suite/tokenpool/TOKENPOOL7_values.h"
#include "tests/api/dadezidance_api_fixture.h"
#include "tests/support/env_setting.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::string Hex(uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

// Every occurrence of `from` in b replaced by `to`.
void ReplaceAll(Bytes& b, const Bytes& from, const Bytes& to) {
    if (from.empty()) return;
    Bytes out;
    out.reserve(b.size());
    size_t i = 0;
    while (i < b.size()) {
        if (i + from.size() <= b.size() && std::equal(from.begin(), from.end(), b.begin() + static_cast<ptrdiff_t>(i))) {
            out.insert(out.end(), to.begin(), to.end());
            i += from.size();
        } else {
            out.push_back(b[i++]);
        }
    }
    b.swap(out);
}

Bytes Utf16Bytes(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c & 0xFF));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

// A reproducible text of `words` words: common and rare words, punctuation,
// line and paragraph breaks, runs of blanks and controls; `extra` words are
// mixed in (non-Latin ones for UTF-16 texts).
std::u16string MadeText(uint32_t seed, int32_t words, const std::vector<std::u16string>& extra) {
    static const std::vector<std::u16string> common = {
        u"the", u"The", u"THE", u"and", u"of", u"to", u"a", u"in", u"cat", u"cats", u"sat", u"on", u"mat",
        u"dog", u"ran", u"said", u"point", u"pointed", u"jury", u"well-known", u"don't", u"it's", u"12",
        u"1999", u"there", u"then", u"theme", u"other", u"bathe", u"river", u"stone", u"house", u"light"};
    static const std::vector<std::u16string> gaps = {u" ", u" ", u" ", u" ", u", ", u". ", u"; ", u" - ",
                                                     u"\r\n", u"  ", u"\t", u" \" ", u"! ", u"? "};
    uint32_t x = seed;
    auto next = [&x](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    std::u16string t;
    for (int32_t i = 0; i < words; ++i) {
        if (!extra.empty() && next(9) == 0)
            t += extra[next(static_cast<uint32_t>(extra.size()))];
        else
            t += common[next(static_cast<uint32_t>(common.size()))];
        const uint32_t g = next(40);
        if (g == 0)
            t += u"\r\n\r\n";
        else if (g == 1)
            t += u" \x0B\x0C ";
        else
            t += gaps[g % gaps.size()];
    }
    return t;
}

struct TText {
    std::string name;
    std::u16string text;
    bool utf16 = false;
};

struct TCase {
    const char* name;
    std::vector<TText> texts;
    std::vector<std::u16string> words;
    std::vector<std::u16string> context_words;
    int32_t chars = 3000;
    int32_t horizon = 5;
    bool remove_duplicates = false;
    bool resort = false;
};

std::vector<TCase> Cases() {
    const std::vector<std::u16string> latin = {u"caf\u00E9", u"na\u00EFve", u"\u00C9cole", u"zebra"};
    const std::vector<std::u16string> wide = {u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"\U0001D11Emusic", u"\u4E2D\u6587",
                                              u"caf\u00E9", u"\u0410\u0431\u0432"};
    std::vector<TCase> cases;
    cases.push_back({"common_word_8bit",
                     {{"a.txt", MadeText(1, 1200, latin)}, {"b.txt", MadeText(2, 900, latin)},
                      {"c.txt", MadeText(3, 40, {})}},
                     {u"the"},
                     {}});
    {
        // Passages repeated in and across the texts give duplicate lines.
        const std::u16string passage = MadeText(7, 120, latin);
        cases.push_back({"several_words_duplicates",
                         {{"a.txt", passage + MadeText(4, 600, latin) + passage},
                          {"b.txt", MadeText(5, 700, latin) + passage}},
                         {u"the", u"and", u"point*", u"jury"},
                         {},
                         500,
                         5,
                         true});
    }
    cases.push_back({"utf16",
                     {{"a.txt", MadeText(8, 900, wide), true}, {"b.txt", MadeText(9, 500, wide), true}},
                     {u"the", u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"caf\u00E9"},
                     {},
                     300});
    cases.push_back({"8bit_then_utf16",
                     {{"a.txt", MadeText(10, 700, latin)}, {"b.txt", MadeText(11, 700, wide), true},
                      {"c.txt", MadeText(12, 300, latin)}},
                     {u"the", u"caf\u00E9"},
                     {},
                     250});
    {
        std::u16string tagged;
        for (int i = 0; i < 60; ++i)
            tagged += u"<p>The <b>cat</b> sat on <i>the mat</i>, said the <tag x=\"1\">jury</tag>.</p>\r\n" +
                      MadeText(20 + static_cast<uint32_t>(i), 12, latin) + u"\r\n";
        cases.push_back({"tags", {{"a.txt", tagged}, {"b.txt", tagged, true}}, {u"cat", u"the"}, {}, 200});
    }
    {
        // More than one chunk of 2 MB: the rare word near the start, on
        // either side of the chunk boundary and near the end.
        std::u16string big = u"zebra at the start " + MadeText(30, 20, {});
        while (big.size() < 2097152 - 1500) big += MadeText(static_cast<uint32_t>(big.size()), 200, {});
        for (int i = 0; i < 6; ++i) big += u" zebra " + MadeText(40 + static_cast<uint32_t>(i), 60, {});
        while (big.size() < 2400000) big += MadeText(static_cast<uint32_t>(big.size()), 200, {});
        big += u" and the last zebra";
        cases.push_back({"chunks_resorted", {{"big.txt", big}}, {u"zebra"}, {}, 3000, 5, false, true});
    }
    cases.push_back({"wide_horizons_context",
                     {{"a.txt", MadeText(50, 1500, latin)}, {"b.txt", MadeText(51, 800, wide), true}},
                     {u"the", u"cat"},
                     {u"and"},
                     400,
                     8});
    return cases;
}

class SavedLines : public testing_support::DadezidanceApiTest, public ::testing::WithParamInterface<TCase> {
protected:
    // The results file stores the texts' names with their lengths: the
    // folder is padded to one length wherever the temporary folder is.
    void SetUp() override {
        DadezidanceApiTest::SetUp();
        constexpr size_t kFolderLength = 200;
        const std::string name = dir_.string();
        ASSERT_LT(name.size(), kFolderLength) << name;
        const fs::path padded = name + std::string(kFolderLength - name.size(), 'x');
        std::error_code ec;
        fs::remove_all(padded, ec);
        fs::rename(dir_, padded);
        dir_ = padded;
    }
    void TearDown() override {
        SetRemoveDuplicatesAutomatically(tt_kwicker, false);
        const fs::path parent = dir_.parent_path();
        DadezidanceApiTest::TearDown();
        // A case's folder sits in one named after the test: gone when empty.
        std::error_code ec;
        if (parent != fs::temp_directory_path()) fs::remove(parent, ec);
    }

    void WriteTexts(const TCase& c) {
        auto& list = APIFilesToProcess[tt_kwicker];
        list = std::make_unique<TCVFileDetails>(false, tt_kwicker);
        // A fixed date, which the lines keep.
        const auto when = std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds{std::chrono::seconds{1600000000}});
        for (const TText& t : c.texts) {
            WriteFileBytes(PathOf(t.name), t.utf16 ? testing_support::MarkedUtf16Bytes(t.text, false)
                                                   : testing_support::EncodedBytes(t.text, 1252));
            fs::last_write_time(PathOf(t.name), when);
            ASSERT_TRUE(list->ToolAddAFile(NameOf(t.name))) << t.name;
        }
    }

    // The digests of everything the dadezidance hands out, with a readable
    // context per line.
    std::string Digests(const TCase& c) {
        std::ostringstream out;
        TDadezidanceList& lines = *APIDadezidanceHolder->fDadezidanceList;
        out << "lines " << lines.Count() << "\n";
        uint64_t all = Fnv(nullptr, 0);
        for (int32_t i = 0; i < lines.Count(); ++i) {
            static TAPIKwickerEntryRec row;
            DadezidanceLine(&row, i);
            const uint64_t h = Fnv(&row, sizeof row);
            all = Fnv(&h, sizeof h, all);
            const std::u16string text(row.conc_line);
            const size_t mid = std::min(text.size(), static_cast<size_t>(std::max(0, row.midpoint)));
            const size_t from = mid > 30 ? mid - 30 : 0;
            std::u16string context = text.substr(from, mid - from) + u"|" + text.substr(mid, 60);
            for (char16_t& ch : context)
                if (ch < 32) ch = u'~';
            out << "line " << i << " " << row.filename_num_original << " " << row.word_num << " " << row.midpoint
                << " " << row.hit_characters << " " << text.size() << " " << Hex(h) << " " << UTF8Encode(context)
                << "\n";
        }
        out << "rows " << Hex(all) << "\n";
        uint64_t collocates = Fnv(nullptr, 0);
        for (int32_t i = 0; i < GetCollocateCount(); ++i) {
            TAPICollocateEntryRec row;
            GetCollocateDetails(&row, i);
            collocates = Fnv(&row, sizeof row, collocates);
        }
        out << "collocates " << GetCollocateCount() << " " << Hex(collocates) << "\n";

        // The notes tell the time of the run: left out.
        APIDadezidanceHolder->MainNotes().Clear();
        EXPECT_EQ(SaveDadezidance(NameOf("out/saved.cnc").c_str(), CV7_FALSE), CV7_TRUE);
        Bytes cnc = ReadFileBytes(PathOf("out/saved.cnc"));
        const std::u16string folder = FromPath(dir_);
        ReplaceAll(cnc, Utf16Bytes(folder), Utf16Bytes(u"FOLDER"));
        const std::string folder8 = UTF8Encode(folder);
        ReplaceAll(cnc, Bytes(folder8.begin(), folder8.end()), testing_support::Ascii("FOLDER"));
        if (const char* write = std::getenv("CV_WRITE_GOLDEN_LINES"))
            WriteFileBytes(fs::path(write) / (std::string(c.name) + ".cnc"), cnc);
        out << "cnc " << cnc.size() << " " << Hex(Fnv(cnc.data(), cnc.size())) << "\n";
        EXPECT_EQ(SaveDadezidance(NameOf("out/saved_text.cnc").c_str(), CV7_TRUE), CV7_TRUE);
        const Bytes text = ReadFileBytes(PathOf("out/saved_text.txt"));
        out << "text " << text.size() << " " << Hex(Fnv(text.data(), text.size())) << "\n";
        (void)c;
        return out.str();
    }

    // The lines keep their texts' local dates: the goldens hold those of UTC.
    testing_support::TTimeZoneSetting zone_{"UTC0"};
};

TEST_P(SavedLines, RowsAndSavedFilesMatchTheirGoldenDigests) {
    const TCase& c = GetParam();
    TConcSettingsRec32 s;
    GetConcSaveRec(s);
    s.characters_to_save_on_disk = static_cast<uint16_t>(c.chars);
    s.colloc_horizons = {static_cast<int16_t>(c.horizon), static_cast<int16_t>(c.horizon)};
    s.with_context = !c.context_words.empty();
    if (s.with_context) s.context_horizons = {5, 5};
    s.Treblesort[0] = cs_left1;
    s.Treblesort[1] = cs_right1;
    s.Treblesort[2] = cs_right1;
    SetConcSaveRec(s);
    SetRemoveDuplicatesAutomatically(tt_kwicker, c.remove_duplicates);
    fs::create_directories(PathOf("out"));
    WriteTexts(c);
    AddSearchWords(c.words);
    if (!c.context_words.empty()) {
        ASSERT_TRUE(SetupSearchItems(sik_context_words));
        TIntegerDynArray added;
        for (const std::u16string& w : c.context_words) APIContextWords()->AddedSearchWords(w, added);
    }
    ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
    ASSERT_GT(GetDadezidanceCount(), 0);
    if (c.resort) {
        TDadezidanceList& lines = *APIDadezidanceHolder->fDadezidanceList;
        lines.Set3Sorts(cs_right2, cs_left2, cs_word_number);
        lines.DoASort(-1, 0, lines.Count() - 1, false);
    }
    const std::string got = Digests(c);

    const std::string file = std::string(c.name) + ".txt";
    if (const char* write = std::getenv("CV_WRITE_GOLDEN_LINES")) {
        fs::create_directories(write);
        std::ofstream(fs::path(write) / file, std::ios::binary) << got;
        return;
    }
    const Bytes golden = ReadFileBytes(fs::path(CV_FIXTURES_DIR) / "dadezidance" / "saved_lines" / file);
    ASSERT_FALSE(golden.empty()) << file;
    const std::string want(golden.begin(), golden.end());
    // Line by line, so that a difference names its line.
    std::istringstream a(got), b(want);
    std::string la, lb;
    int n = 0;
    while (std::getline(b, lb)) {
        ++n;
        ASSERT_TRUE(std::getline(a, la)) << file << ": line " << n << " missing: " << lb;
        ASSERT_EQ(la, lb) << file << ": line " << n;
    }
    EXPECT_FALSE(std::getline(a, la)) << file << ": more than the golden file: " << la;
}

// A line keeps its text's local date and time: the same moment is 13
// September in UTC and already 14 September at UTC+13:45.
using LineDates = testing_support::DadezidanceApiTest;

TEST_F(LineDates, AreTheTextsLocalDates) {
    const struct {
        const char* zone;
        TDateTime local;
    } cases[] = {{"UTC0", EncodeDate(2020, 9, 13) + EncodeTime(12, 26, 40, 0)},
                 {"<+1345>-13:45", EncodeDate(2020, 9, 14) + EncodeTime(2, 11, 40, 0)}};
    const auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1600000000}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const testing_support::TTimeZoneSetting zone(c.zone);
        ResetEngineHolders();
        auto& list = APIFilesToProcess[tt_kwicker];
        list = std::make_unique<TCVFileDetails>(false, tt_kwicker);
        WriteFileBytes(PathOf("dated.txt"), testing_support::Ascii("The cat sat on the mat."));
        fs::last_write_time(PathOf("dated.txt"), when);
        ASSERT_TRUE(list->ToolAddAFile(NameOf("dated.txt")));
        AddSearchWords({u"cat"});
        ASSERT_EQ(ComputeDadezidance(0, 0), CV7_TRUE);
        ASSERT_EQ(GetDadezidanceCount(), 1);
        const TDadezidanceList& lines = *APIDadezidanceHolder->fDadezidanceList;
        EXPECT_NEAR(lines.Line(0)->fData.base.textfile_date, DateTimeToJulianAddingConst(c.local), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedLines, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cv
