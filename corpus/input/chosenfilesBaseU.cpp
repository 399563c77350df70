/*
 * Reads, saves and prints the list of chosen texts held by the shared base class, and steps
 * through a list of jump-to positions. Reading takes a file ending in ".txt" as plain text and
 * reads any other file as the stream format. Each plain-text line holds tab-separated fields: a
 * field that names an existing file is the path, and any other field is date text. Saving passes
 * SaveToStream to SaveThroughTemporaryFile. The temp file name joins the temp path, the tool's
 * name and the chosen-texts extension. Each jump-to lookup reads the first filled slot, and
 * advancing frees that slot before it reads the next one.
 */
#include "corpus/input/chosenfilesBaseU.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Printers.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"
#include "runtime/identity/ResStrings.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/dates_and_timeline_periods.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_display.h"

namespace cv {

TCVFileDetails::TCVFileDetails(bool ARestrictTo3LetterExtensions, tool_type ATool, TNotifyEvent AOnError)
    : TSharedChosenFilesClass(ARestrictTo3LetterExtensions, std::move(AOnError), ATool) {}

TVLFileReadMode TCVFileDetails::ReadChosenFromFile(const std::u16string& AFilename) {
    // Clearing first means any failed read below leaves an empty list rather than old entries.
    ClearThem();
    const size_t dot = AFilename.rfind(u'.');
    // The dot must fall inside the name part, so a folder named "x.txt" with no extension on the
    // file does not take the plain-text route.
    if (dot != std::u16string::npos && dot >= NameStart(AFilename) &&
        SameTextAscii(std::u16string_view(AFilename).substr(dot), u".txt"))
        return ReadChosenFromPlainTextFile(AFilename);
    // Only the stream route is checked here, because the plain-text route does its own check.
    if (!DriveAndFileExist(AFilename)) return tvl_failed;
    try {
        TFileStream file(AFilename, fmOpenRead | fmShareDenyNone);
        return ReadFromStream(file) ? tvl_CV_Format : tvl_failed;
    } catch (const EStreamError&) {
        // An error while opening or reading the stream is reported as tvl_failed, the same as a
        // missing file.
        return tvl_failed;
    }
}

TVLFileReadMode TCVFileDetails::ReadChosenFromPlainTextFile(const std::u16string& AFilename) {
    if (!DriveAndFileExist(AFilename)) return tvl_failed;
    TPossiblyDodgyTextStringlist lines;
    lines.LoadFromFile(AFilename);
    std::u16string date_text, found;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const std::u16string line = Trim(lines[i]);
        if (line.empty()) continue;
        size_t start = 0;
        // The loop uses <= so that an empty field after a trailing tab is still read. For "x\ty"
        // the tab at 1 gives "x" with start set to 2. The next search finds no tab, so tab becomes
        // 3 and gives "y", and start becomes 4, which ends the loop.
        while (start <= line.size()) {
            size_t tab = line.find(u'\t', start);
            if (tab == std::u16string::npos) tab = line.size();
            const std::u16string field = Trim(std::u16string_view(line).substr(start, tab - start));
            // On a line, the last field that names an existing file becomes the path, and the last
            // field that does not becomes the date text.
            if (DriveAndFileExist(field))
                found = field;
            else
                date_text = field;
            start = tab + 1;
        }
        if (found.empty() || !DriveAndFileExist(found)) continue;
        const std::u16string folder = FolderPartOf(found);
        TChosenFile_BaseRec rec;
        rec.FolderData = FolderIndex(folder);
        rec.Date = FileLastWriteTime(found);
        // Without date text, the file's last write time is converted. Otherwise the user's text is
        // parsed.
        rec.TextualDateAndTime =
            date_text.empty() ? DateTimeToJulianAddingConst(rec.Date) : UserStrDateAndTimeParsed(date_text);
        rec.Size = FileSize(found);
        rec.Words = -1;
        rec.ShortFileName = found.substr(NameStart(found));
        MyYieldProcess();
        AddIfNotInAlready(rec, folder);
    }
    Notes().Add(Format(LoadResString(GeneralRuntime2Const::CVNManyTextFilesLoadedFrom),
                       {static_cast<double>(FileCount()), AFilename}));
    // FileCount counts the whole list, and this method does not clear it, so a direct call also
    // counts entries that were already there.
    return FileCount() > 0 ? tvl_txt : tvl_failed;
}

// Only the stream route counts as a successful load from the temp file.
bool TCVFileDetails::LoadedChosenFromTempFile() { return ReadChosenFromFile(TempFilename()) == tvl_CV_Format; }

std::u16string TCVFileDetails::TempFilename() const {
    std::u16string name = my_temp_path;
    // A separator is added only when one is missing, so "/tmp" and "/tmp/" give the same name.
    if (!name.empty() && name.back() != u'/' && name.back() != u'\\') name += u'/';
    return name + Tool_Name(Tool()) + kChosenTextsExtension;
}

bool TCVFileDetails::SaveAllChosenToFile(const std::u16string& AFilename) {
    return SaveThroughTemporaryFile(AFilename, [this](TStream& file) { return SaveToStream(file); });
}

bool TCVFileDetails::SavedToTempFile() {
    const std::u16string name = TempFilename();
    const bool saved = SaveAllChosenToFile(name);
    if (saved && keeping_log) AddToLogFile(Format(u"%s saved %s", {name, Uppercase(YesorNo(saved))}));
    return saved;
}

bool TCVFileDetails::WriteAllChosenToFileAsPlainText(const std::u16string& AFilename) {
    TStringList lines;
    // Writes one full path per line with no date text, so reading the file back through the
    // plain-text route uses each file's write time.
    for (int32_t i = 0; i < FileCount(); ++i) lines.Add(FullFilename(i));
    lines.SaveToFile(AFilename);
    return true;
}

void TCVFileDetails::Print(const TFont& AFont, tool_type ATool) {
    TPrinter* printer = Printer();
    if (printer == nullptr) return;
    printer->BeginDoc();
    TCanvas& canvas = printer->Canvas();
    canvas.Font().SetName(AFont.Name());
    // The font is never smaller than 8 points.
    canvas.Font().SetSize(std::max(8, AFont.Size()));
    canvas.Font().SetStyle({});
    const int32_t page_height = printer->PageHeight(), page_width = printer->PageWidth();
    // Each margin is a tenth of the page. A height of 1000 gives margin_y 100 and last_line 900.
    const int32_t margin_y = page_height / 10, last_line = page_height - margin_y, margin_x = page_width / 10;
    std::array<int32_t, 7> x{};
    x[0] = margin_x;
    x[1] = page_width / 2;
    // For a width of 1000, x is 100, 500, 600, 700, 800, 900, 1000: the left margin, the middle of
    // the page, then steps of one margin.
    for (size_t c = 2; c < x.size(); ++c) x[c] = x[c - 1] + margin_x;
    int32_t y = margin_y;
    const auto column = [&](size_t c, const std::u16string& text) {
        // Column 0 is clipped to x[0]..x[1] and is left-aligned. Any other column c is clipped to
        // x[c-1]..x[c] and right-aligned at x[c], so column 2 ends at 600 in the example above.
        const TRect clip{c == 0 ? x[0] : x[c - 1], margin_y, c == 0 ? x[1] : x[c], last_line};
        const int32_t left = c == 0 ? x[0] : x[c] - canvas.TextWidth(text);
        printer->TextRect(clip, left, y, text);
    };
    // The height is measured on "Xy" to take in ascenders and descenders, and it is measured again
    // on each call, so it follows the current style.
    const auto line_height = [&] { return canvas.TextHeight(u"Xy"); };

    canvas.Font().SetStyle({fsBold});
    column(0, Format(LoadResString(GeneralRuntime2Const::CVToolTextFiles), {Tool_Name(ATool)}));
    y += 2 * line_height();
    column(0, LoadResString(GeneralRuntime1Const::CVFilename));
    column(2, LoadResString(GeneralRuntime2Const::CVSize));
    column(3, LoadResString(GeneralRuntime2Const::CVWords));
    column(4, LoadResString(GeneralRuntime2Const::CVUnicode));
    column(5, LoadResString(GeneralRuntime1Const::CVDate));
    column(6, LoadResString(GeneralRuntime2Const::CVWanted));
    y += line_height();
    canvas.Font().SetStyle({});
    for (int32_t i = 0; i < FileCount(); ++i) {
        // The break is tested before each row, so a row starting exactly at last_line still prints
        // on the current page.
        if (y > last_line) {
            printer->NewPage();
            y = margin_y;
        }
        const TChosenFile_BaseRec& d = Files().Holder(i)->data;
        column(1, FullFilename(i));
        column(2, SizeAsString(d.Size));
        column(3, WordsAsString(d.Words));
        column(4, KindAsString(d.KindOfFile));
        column(5, JulianToStringRemovingConst(d.TextualDateAndTime, static_cast<TTimeLinePlotbase>(0), false));
        column(6, WantedAsString(d.Wanted));
        y += line_height();
    }
    printer->EndDoc();
}

std::u16string TCVFileDetails::KindAsString(TFileContentsSet aKind) {
    if (aKind.Empty()) return u"?";
    std::u16string s;
    // Letters are appended for each flag present: 8-bit with Zip gives "AZ", and Storage or early
    // Word adds a single "D".
    if (aKind.Contains(fc_8_bit)) s += u"A";
    if (aKind.Contains(fc_UTF8)) s += u"8";
    if (aKind.Contains(fc_16_bit_reversed)) s += u"UB";
    if (aKind.Contains(fc_16_bit)) s += u"U";
    if (aKind.Contains(fc_Storage) || aKind.Contains(fc_early_Word)) s += u"D";
    if (aKind.Contains(fc_Zip)) s += u"Z";
    return s;
}

std::u16string TCVFileDetails::SizeAsString(int64_t ASize) { return IntToDecStr(ASize, UserDefaultFormatSettings); }

std::u16string TCVFileDetails::WordsAsString(int32_t aWords) {
    return aWords > 0 ? IntToDecStr(aWords, UserDefaultFormatSettings) : u"??";
}

std::u16string TCVFileDetails::WantedAsString(TFileWantedType aWanted) {
    switch (aWanted) {
        case cf_wanted: return u"OK";
        case cf_unwanted: return u"not found";
        case cf_unsure: break;
    }
    return u"??";
}

std::u16string TCVFileDetails::FormatJulianDateAsString(double aDate, TTimeLinePlotbase basis) {
    return JulianToStringRemovingConst(aDate, basis, false);
}

// ---- jump-to positions ----

namespace {

// The first filled slot of the list; -1 when it holds no value. Removed
// positions leave empty slots at the front, which are packed away once there
// are more than the square root of the slots (and 64), so that finding the
// first stays cheap however long the list.
int32_t FirstFilledSlot(TCVLongintList& list) {
    const int32_t empty = list.Count() - list.AssignedCount();
    // Example: with 10000 slots, 90 empty gives 8100, which is not above 10000, so nothing is
    // packed. 101 empty gives 10201, so the list is packed.
    if (empty > 64 && int64_t{empty} * empty > list.Count()) list.Pack();
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.IndexAssignedOK(i)) return i;
    return -1;
}

}  // namespace

int32_t FirstJumpToPosition(const TChosenFileDetailsFullRec& details) {
    TCVLongintList* list = details.basics.jump_to;
    // Returns 0, meaning there is no position, both when there is no list and when it has no
    // filled slot.
    if (list == nullptr) return 0;
    const int32_t first = FirstFilledSlot(*list);
    if (first < 0) return 0;
    // A stored value below 1 is raised to 1, so a real position never equals the 0 that means
    // none.
    const int32_t position = std::max(1, list->GetAValue(first));
    if (keeping_log)
        AddToLogFile(Format(u"Jumping to position %d (hex %s)",
                            {position, IntToHex(static_cast<uint32_t>(position), 8)}));
    return position;
}

int32_t NextJumpToPosition(const TChosenFileDetailsFullRec& details) {
    TCVLongintList* list = details.basics.jump_to;
    if (list == nullptr) return 0;
    const int32_t first = FirstFilledSlot(*list);
    if (first < 0) return 0;
    // With positions 5 and 20, FirstJumpToPosition gives 5. This call frees 5 and returns 20, and
    // the next call returns 0.
    list->FreeAndNilOne(first);
    return FirstJumpToPosition(details);
}

void chosenfilesBaseU_finalization() {
    if (keeping_log) AddToLogFile(u"quit chosenfilesBaseU, ");
}

}  // namespace cv
