#include "keywords/keyword_database_export.h"

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "keywords/keyword_database.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {

namespace {

std::u16string Decimal(int32_t value) { return IntToDecStr(value, UserDefaultFormatSettings); }

std::u16string Number(int32_t value) {
    const std::string s = std::to_string(value);
    return {s.begin(), s.end()};
}

}  // namespace

std::vector<std::u16string> KWDBTextExportLines(TKWDBList& db) {
    std::vector<std::u16string> lines;
    const int32_t T = db.fStatsFileList ? db.fStatsFileList->Count() : 0;
    const int32_t W = db.Count();
    lines.push_back(u"texts");
    for (int32_t k = 1; k <= T; ++k)
        lines.push_back(u"\ttext  (" + Number(k) + u") " + db.fStatsFileList->FullFilenameOfEntry(k - 1));
    lines.emplace_back();
    lines.push_back(u"Keywords Database");
    const std::u16string words = Decimal(W) + u" words";
    lines.push_back(words);
    for (int32_t i = 1; i <= W; ++i)
        lines.push_back(u"\tword " + Decimal(i) + u" = " + db.BaseWord(db.Entry(i - 1)->data.base_word_entry_number));
    lines.emplace_back();
    lines.push_back(words + u": text file (frequency)");
    for (int32_t i = 0; i < W && panic_mode <= panic_stop_at_EOF; ++i) {
        MyYieldProcess();
        const TKWDBEntry& e = *db.Entry(i);
        const std::u16string word = db.BaseWord(e.data.base_word_entry_number);
        if (GlobalProgress) {
            GlobalProgress->OverallPercent(PercentOf(i + 1, W));
            if (i % 256 == 0) GlobalProgress->ProgressLongMessage(word);
        }
        lines.push_back(word);
        if (e.KW_freqs_0Based.size() != e.KWDB_file_numbers_1Based.size()) continue;
        std::u16string pairs = u"\t";
        for (size_t j = 0; j < e.KW_freqs_0Based.size(); ++j)
            pairs += u"\t" + Number(e.KWDB_file_numbers_1Based[j]) + u" (" + Number(e.KW_freqs_0Based[j]) + u")";
        lines.push_back(std::move(pairs));
    }
    return lines;
}

bool ExportAsText(TKWDBList& db, const std::u16string& fileName) {
    db.UpdateSettingsFromTextbuf();
    if (GlobalProgress) GlobalProgress->ClearBarsOnly();
    db.EnsureAlphabeticalAscendingSort();
    TStringList list;
    for (auto& line : KWDBTextExportLines(db)) list.Add(line);
    list.SaveToFile(fileName, encUTF16LE);
    return true;
}

}  // namespace cv
