/*
 * Saves the values of a form's controls into an INI-style file and restores them, one section per
 * named control. TMyIniFile extends the memory INI file: it keeps the lines found before the first
 * section, stores lists as numbered keys, reads colours in two spellings and writes header lines
 * above the sections. ReadIni and SaveIni pick the file, open it and call ReadOrSaveComponents.
 * That call walks the owned components recursively and passes each kind it knows to a routine that
 * reads or writes it, chosen by kind name. Paths on the program's drive are stored with a marker
 * prefix, and the three flags decide whether list boxes, check marks and memos take part.
 */
#include "styledcontrols/ReadAndSaveIni.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/controls/AdvControls.h"
#include "platform/controls/AdvFilterCombo.h"
#include "platform/controls/ElPack.h"
#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/ColorIdents.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/UserFolders.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/strings/WinGenOk.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/styles/MyFrameUnit.h"
#include "styledcontrols/user_and_system_utils.h"

namespace cv {

// When false, list boxes are still counted as handled, so nothing is kept for them and their owned
// components are not walked.
bool MEMINI_include_Listboxes = false;
// When set, items written under "[c" keys count as checked and those under "[v" keys as unchecked;
// ReadMultiString gives "[c" items the object value 1.
bool MEMINI_include_checklistbox_checkeds = false;
// When false, both memo kinds are passed over; multi-select file-name edits are handled either
// way.
bool MEMINI_include_Memos = false;

namespace {

// Stands for the root of the drive the program runs from: PathToIni writes it in place of that
// root and PathFromIni expands it again.
constexpr std::u16string_view kAppDrive = u"app_drive$";
// Memos and multi-select file lists keep at most this many entries.
constexpr int32_t kMaxMultiLineEntries = 50;
// The length of the decimal text of 2147483646.
constexpr size_t kMaxSpinTextLength = 10;

// Writes only while keeping_log is set, and every message gets the same prefix.
void Log(const std::u16string& text) {
    if (keeping_log) AddToLogFile(u"Form-state file: " + text);
}

// Case-insensitive; a text shorter than the prefix answers false instead of being compared in
// part.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing; an
// empty name is never a folder.
bool IsFolder(std::u16string_view name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_directory(ToPath(name), ec);
}

bool IsFile(std::u16string_view name) {
    std::error_code ec;
    const auto p = ToPath(name);
    // Something must exist and not be a directory; with an error_code, a failed check counts as
    // false.
    return !name.empty() && std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}

// The folder part with its trailing delimiter ("" when there is none).
std::u16string FolderPart(std::u16string_view name) {
    // Only '/' is taken as a delimiter: "C:/a/b.ini" gives "C:/a/" and "b.ini" gives "".
    const size_t slash = name.rfind(u'/');
    return slash == std::u16string_view::npos ? std::u16string()
                                               : std::u16string(name.substr(0, slash + 1));
}

// Compares the whole line, ignoring case, with each entry of kIniHeaderLines.
bool IsHeaderLine(std::u16string_view line) {
    for (std::u16string_view header : kIniHeaderLines)
        if (SameTextAscii(line, header)) return true;
    return false;
}

// The program's own file name with its extension swapped, e.g. ".../prog.exe" becomes
// ".../prog.ini".
std::u16string ProgramIniName() {
    std::filesystem::path p = ToPath(UserFolders().ProgramFileName());
    p.replace_extension(".ini");
    return FromPath(p);
}

}  // namespace

// ---------------------------------------------------------------- TMyIniFile

TMyIniFile::TMyIniFile(std::u16string file_name) : TMemIniFile(std::move(file_name)) {
    // SaveToStream writes in this same encoding.
    SetEncoding(encUTF16LE);
    // The lines before the first section: the header lines are put back on
    // writing, any others kept in their place after them.
    TStringList sections;
    // This code takes lines before any bracketed header to form a nameless first section; without
    // one there is no preamble.
    ReadSections(sections);
    if (sections.Count() == 0 || !sections[0].empty()) return;
    TStringList lines;
    GetStrings(lines);
    // Scans from the top down to the first empty line. Header lines are left out because
    // SaveToStream puts them back, e.g. [header, "note", "", "[a]"] keeps only "note".
    for (int32_t n = 0; n < lines.Count() && !lines[n].empty(); ++n)
        if (!IsHeaderLine(lines[n])) preamble_.push_back(lines[n]);
    // Erasing the nameless section keeps its lines from being written a second time among the
    // sections; preamble_ writes them back instead.
    EraseSection(u"");
}

// The section's values are returned in key order and the key names are dropped; the item list is
// cleared first.
void TMyIniFile::ReadMultiString(std::u16string_view section, TStrings& strings) const {
    TStringList keys;
    ReadSection(section, keys);
    strings.BeginUpdate();
    strings.Clear();
    int32_t count = keys.Count();
    // Only the last key is checked, since ReadOrSaveItems writes "i" after the items. Keys
    // [v0],[v1],i=1 give 2 items. A non-numeric "i" is kept as an item.
    if (count > 0 && SameTextAscii(keys[count - 1], u"i")) {
        int32_t index = 0;
        if (TryStrToInt(ReadString(section, u"i", u""), index)) --count;
    }
    for (int32_t n = 0; n < count; ++n) {
        const std::u16string& key = keys[n];
        const int32_t at = strings.Add(ReadString(section, key, u""));
        // An item gets the mark only when the flag is set at read time; without the flag, "[c"
        // items read back as plain items.
        if (MEMINI_include_checklistbox_checkeds && StartsWithIgnoringCase(key, u"[c"))
            strings.SetObjectInt(at, 1);
    }
    strings.EndUpdate();
}

void TMyIniFile::WriteMultiString(std::u16string_view section, const TStrings& strings) {
    // Writes every item, with no cap.
    WriteMultiString(section, strings, strings.Count());
}

void TMyIniFile::WriteMultiString(std::u16string_view section, const TStrings& strings,
                                  int32_t max_count) {
    // The section keeps its place, so that saving a state twice writes the
    // same file.
    ClearSection(section);
    const int32_t count = std::min(max_count, strings.Count());
    for (int32_t n = 0; n < count; ++n)
        WriteOneString(section, strings[n], strings.ObjectAsInt(n) != 0, n);
}

void TMyIniFile::WriteOneString(std::u16string_view section, std::u16string_view text,
                                bool has_object, int32_t index) {
    // The key is the item's position, e.g. a checked item 3 becomes "[c3]". Keys are renumbered on
    // every save.
    const char16_t* kind = MEMINI_include_checklistbox_checkeds && has_object ? u"[c" : u"[v";
    WriteString(section, kind + IntToStr(index) + u"]", text);
}

TColor TMyIniFile::ReadColor(std::u16string_view section, std::u16string_view ident,
                             TColor default_colour) const {
    // The default is turned into text, so an absent key reads back as the default.
    const std::u16string value = ReadString(section, ident, ColorToString(default_colour));
    const size_t dot = value.find(u'.');
    TColor colour = default_colour;
    // Without a dot, the text is a colour name or number, with an optional leading '#'. With dots
    // it is decimal R.G.B, red in the low byte: "255.128.0" gives 255 + 128×256 = 33023.
    if (dot == std::u16string::npos) {
        std::u16string_view text = value;
        if (!text.empty() && text.front() == u'#') text.remove_prefix(1);
        if (TryStringToColor(text, colour)) return colour;
    } else {
        // With no second dot the third part is empty and fails to convert, so "10.20" falls
        // through to the default. Text after a third dot stays in the third part and makes it fail
        // too.
        const size_t dot2 = value.find(u'.', dot + 1);
        const std::u16string_view v = value;
        const std::u16string_view parts[3] = {
            v.substr(0, dot),
            dot2 == std::u16string::npos ? v.substr(dot + 1) : v.substr(dot + 1, dot2 - dot - 1),
            dot2 == std::u16string::npos ? std::u16string_view() : v.substr(dot2 + 1)};
        int32_t rgb[3] = {0, 0, 0};
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) ok = TryStrToInt(parts[k], rgb[k]) && rgb[k] >= 0;
        // Each part is reduced mod 256, so 300 becomes 44; negative parts were rejected above.
        if (ok) return (rgb[0] % 256) + (rgb[1] % 256) * 256 + (rgb[2] % 256) * 65536;
    }
    // Reached for every spelling that does not convert; the stored text is logged and the default
    // is returned.
    Log(u"colour \"" + value + u"\" of [" + std::u16string(section) + u"] " +
        std::u16string(ident) + u" does not convert; the default is used");
    return default_colour;
}

void TMyIniFile::WriteColor(std::u16string_view section, std::u16string_view ident,
                            TColor colour) {
    // ColorToString's form is read back by the branch of ReadColor that has no dot.
    WriteString(section, ident, ColorToString(colour));
}

void TMyIniFile::SaveToStream(TStream& stream) const {
    TStringList lines;
    GetStrings(lines);
    // Header lines, an empty line, the lines kept from before the first
    // section with an empty line, then the sections. A header line already
    // present anywhere is not put in again.
    lines.Insert(0, std::u16string());
    if (!preamble_.empty()) {
        for (size_t n = preamble_.size(); n-- > 0;) lines.Insert(0, preamble_[n]);
        lines.Insert(0, std::u16string());
    }
    for (int k = 3; k >= 0; --k) {
        bool present = false;
        // The search covers every line, including those just inserted, so a header line already
        // present is not duplicated.
        for (int32_t n = 0; n < lines.Count() && !present; ++n)
            present = SameTextAscii(lines[n], kIniHeaderLines[k]);
        if (!present) lines.Insert(0, std::u16string(kIniHeaderLines[k]));
    }
    lines.SaveToStream(stream, encUTF16LE, 0);
}

// --------------------------------------------------------------------- Paths

std::u16string ProgramDriveRoot() {
    // The drive of the program file with a trailing '/'; empty when DriveOf gives nothing, and
    // then PathToIni keeps every path as it is.
    const TUserFolders& folders = UserFolders();
    std::u16string root = folders.DriveOf(folders.ProgramFileName());
    if (!root.empty() && root.back() != u'/') root += u'/';
    return root;
}

std::u16string PathFromIni(std::u16string_view text, bool is_file) {
    if (text.empty()) return {};
    std::u16string path(text);
    // A case-sensitive prefix test: with root "D:/", "app_drive$data/x.txt" becomes
    // "D:/data/x.txt". A text shorter than the marker is left alone.
    if (text.substr(0, std::min(text.size(), kAppDrive.size())) == kAppDrive)
        path = ProgramDriveRoot() + path.substr(kAppDrive.size());
    if (is_file) {
        // A missing file falls back to its folder when that folder exists. Otherwise the path is
        // returned as is, even if nothing is there.
        if (!IsFile(path)) {
            std::u16string folder = FolderPart(path);
            if (IsFolder(folder)) return folder;
        }
        return path;
    }
    // A folder entry is kept only if something exists there, else it reads as empty.
    if (!IsFolder(path) && !IsFile(path)) return {};
    return path;
}

std::u16string PathToIni(std::u16string_view text) {
    if (text.empty()) return {};
    const TUserFolders& folders = UserFolders();
    const std::u16string root = ProgramDriveRoot();
    // Only a path on the program's own file system: a mount point below the
    // root is another drive.
    if (root.empty() || !StartsWithIgnoringCase(text, root)) return std::u16string(text);
    // The path's own drive must equal the root, ignoring case: with root "D:/", "D:/data/x.txt" is
    // stored as "app_drive$data/x.txt".
    std::u16string drive = folders.DriveOf(text);
    if (!drive.empty() && drive.back() != u'/') drive += u'/';
    if (!SameTextAscii(drive, root)) return std::u16string(text);
    return std::u16string(kAppDrive) + std::u16string(text.substr(root.size()));
}

std::u16string IniNameInFolder(bool in_my_documents) {
    // With in_my_documents, the program's INI file name is used inside the folder that
    // GetMyDocumentsCorvFolder gives.
    std::u16string name = ProgramIniName();
    if (!in_my_documents) return name;
    std::u16string folder = GetMyDocumentsCorvFolder();
    if (folder.empty() || folder.back() != u'/') folder += u'/';
    return folder + FromPath(ToPath(name).filename());
}

// -------------------------------------------------------------------- Walker

namespace {

// Shared by every routine of the walk: the file, and whether values go into the controls (reading)
// or into the file.
struct Walk {
    TMyIniFile& ini;
    bool reading;
};

// "i" of a list read back: selects only an index inside the items.
void ReadItemIndex(const Walk& w, std::u16string_view section, int32_t count, int32_t& index) {
    // -1 when absent; an out-of-range value leaves the index unchanged, e.g. "i=5" with 3 items
    // keeps the current selection.
    const int32_t i = w.ini.ReadInteger(section, u"i", -1);
    if (i >= 0 && i < count) index = i;
}

void ReadOrSaveChecked(const Walk& w, std::u16string_view section, bool& checked,
                       std::u16string_view key = u"checked") {
    // An absent key reads as unchecked.
    if (w.reading)
        checked = w.ini.ReadBool(section, key, false);
    else
        w.ini.WriteBool(section, key, checked);
}

// Items as a multi-string section, then "i".
void ReadOrSaveItems(const Walk& w, std::u16string_view section, TStrings& items,
                     int32_t& index) {
    // The index is checked against the item count just read. On saving, "i" goes after the items
    // so that ReadMultiString finds it as the last key.
    if (w.reading) {
        w.ini.ReadMultiString(section, items);
        ReadItemIndex(w, section, items.Count(), index);
    } else {
        w.ini.WriteMultiString(section, items);
        w.ini.WriteInteger(section, u"i", index);
    }
}

void ReadOrSaveListBox(const Walk& w, TCustomListBox& box) {
    auto* checks = dynamic_cast<TCheckListBox*>(&box);
    const bool marks = checks != nullptr && MEMINI_include_checklistbox_checkeds;
    TStringList& items = box.Items();
    // Check marks travel in the item objects, which this overwrites before the items are written.
    if (!w.reading && marks)
        for (int32_t n = 0; n < items.Count(); ++n)
            items.SetObjectInt(n, checks->Checked(n) ? 1 : 0);
    if (w.reading) {
        // Mirrors ReadOrSaveItems, but applies the marks between reading the items and reading the
        // index.
        w.ini.ReadMultiString(box.Name, items);
        if (marks)
            for (int32_t n = 0; n < items.Count(); ++n)
                checks->SetChecked(n, items.ObjectAsInt(n) != 0);
        ReadItemIndex(w, box.Name, items.Count(), box.ItemIndex);
    } else {
        ReadOrSaveItems(w, box.Name, items, box.ItemIndex);
    }
}

// A TMS combo: its text, when not among the items, becomes item 0, selected.
void ReadOrSaveTmsCombo(const Walk& w, TCustomComboBox& combo) {
    // Only on saving: a typed text that is not an item is inserted at 0 and selected, so the
    // stored index points to it. Each new text adds one item.
    if (!w.reading && combo.Items.IndexOf(combo.Text) < 0) {
        combo.Items.Insert(0, combo.Text);
        combo.ItemIndex = 0;
    }
    ReadOrSaveItems(w, combo.Name, combo.Items, combo.ItemIndex);
}

void ReadOrSaveFilterCombo(const Walk& w, TmyAdvFilterCombo& combo) {
    if (w.reading) {
        ReadOrSaveItems(w, combo.Name, combo.Items, combo.ItemIndex);
        // After reading, a filter longer than 20 characters with fewer than 2 items rebuilds the
        // list.
        if (combo.Filter.size() > 20 && combo.Items.Count() < 2) combo.BuildList();
        return;
    }
    const std::u16string text = combo.Text;
    // Only a text containing a dot is matched, ignoring case, against each item's file mask. A
    // match is selected and its item text shown; otherwise InsertLastText adds the text.
    if (!text.empty() && text.find(u'.') != std::u16string::npos &&
        combo.Items.IndexOf(text) < 0) {
        int32_t found = -1;
        for (int32_t n = 0; n < combo.Items.Count() && found < 0; ++n)
            if (SameTextAscii(combo.GetAFileMask(n), text)) found = n;
        if (found >= 0) {
            combo.ItemIndex = found;
            combo.Text = combo.Items[found];
        } else {
            combo.InsertLastText(text);
        }
    }
    ReadOrSaveItems(w, combo.Name, combo.Items, combo.ItemIndex);
}

// Memos and multi-select file-name edits.
void ReadOrSaveMultiLine(const Walk& w, TWinControl& control) {
    const std::u16string& section = control.Name;
    TStrings* lines = nullptr;
    // Either memo kind sets lines; MEMINI_include_Memos then decides whether anything is kept.
    if (auto* memo = dynamic_cast<TCustomMemo*>(&control)) lines = &memo->Lines;
    if (auto* memo = dynamic_cast<TElMemo*>(&control)) lines = &memo->Lines;
    if (lines != nullptr) {
        if (!MEMINI_include_Memos) return;
        if (w.reading)
            w.ini.ReadMultiString(section, *lines);
        else
            w.ini.WriteMultiString(section, *lines, kMaxMultiLineEntries);
        return;
    }
    auto* edit = dynamic_cast<TElFileNameEdit*>(&control);
    if (edit == nullptr) return;
    if (w.reading) {
        TStringList entries;
        // ReadMultiString treats every key except a numeric last "i" as an entry, so the "text"
        // key written after the entries would come back as the last one.
        w.ini.ReadMultiString(section, entries);
        // The edit's own "text" follows the entries: it is not one of them.
        TStringList keys;
        w.ini.ReadSection(section, keys);
        // The last entry is dropped only when "text" is the section's last key.
        if (entries.Count() > 0 && keys.Count() > 0 &&
            SameTextAscii(keys[keys.Count() - 1], u"text"))
            entries.Delete(entries.Count() - 1);
        for (int32_t n = 0; n < entries.Count(); ++n)
            edit->Files.AddObjectInt(PathFromIni(entries[n], true), entries.ObjectAsInt(n));
        edit->Text = PathFromIni(w.ini.ReadString(section, u"text", u""), true);
    } else {
        TStringList entries;
        for (int32_t n = 0; n < edit->Files.Count(); ++n)
            entries.AddObjectInt(PathToIni(edit->Files[n]), edit->Files.ObjectAsInt(n));
        w.ini.WriteMultiString(section, entries, kMaxMultiLineEntries);
        // Written after the entries, so it is the last key when read back.
        w.ini.WriteString(section, u"text", PathToIni(edit->Text));
    }
}

void ReadOrSaveElEdit(const Walk& w, TCustomElEdit& edit) {
    // Memos and multi-select file edits keep lists; every other edit keeps a single "text" key.
    if (IsKindOf(&edit, u"TElMemo")) return ReadOrSaveMultiLine(w, edit);
    auto* file_edit = dynamic_cast<TElFileNameEdit*>(&edit);
    const bool is_file = file_edit != nullptr && IsKindOf(&edit, u"TElFileNameEdit");
    if (is_file && (file_edit->DialogOptions & ofAllowMultiSelect) != 0)
        return ReadOrSaveMultiLine(w, edit);
    const auto* plain = dynamic_cast<const TElEdit*>(&edit);
    // Edits with '*' as password character store their text converted by PwdToNumStr and read it
    // back through FromNumStr.
    const bool password = plain != nullptr && plain->PasswordChar == u'*';
    const bool is_folder = IsKindOf(&edit, u"TElFolderNameEdit");
    if (w.reading) {
        std::u16string text = w.ini.ReadString(edit.Name, u"text", u"");
        if (password) {
            text = FromNumStr(text);
        } else if (IsKindOf(&edit, u"TElSpinEdit") || IsKindOf(&edit, u"TElFloatSpinEdit")) {
            // Stored spin text longer than 10 characters is ignored and the edit keeps its value.
            if (text.size() > kMaxSpinTextLength) return;
        } else if (is_file || is_folder) {
            text = PathFromIni(text, is_file);
        }
        edit.Text = std::move(text);
    } else {
        std::u16string text = edit.Text;
        if (password)
            text = PwdToNumStr(text);
        else if (is_file || is_folder)
            text = PathToIni(text);
        w.ini.WriteString(edit.Name, u"text", text);
    }
}

void ReadOrSaveStandardEdit(const Walk& w, TCustomEdit& edit) {
    // Rich edits are handled by keeping nothing; the walker still counts them as done and does not
    // walk into them.
    if (IsKindOf(&edit, u"TCustomRichEdit")) return;
    if (IsKindOf(&edit, u"TCustomMemo")) return ReadOrSaveMultiLine(w, edit);
    if (w.reading)
        edit.Text = w.ini.ReadString(edit.Name, u"text", u"");
    else
        w.ini.WriteString(edit.Name, u"text", edit.Text);
}

// Handles one component when its kind has a row of the table (answers true,
// whether or not anything was kept); false for any other kind.
template <class T>
T* As(TComponent* c) {
    // nullptr when c is not a T; named then does nothing but still answers true.
    return dynamic_cast<T*>(c);
}

bool ReadOrSaveControl(const Walk& w, TComponent* c) {
    // The control's name is its section, so unnamed or unconvertible controls are skipped; every
    // matched row answers true.
    const auto named = [&](auto* control, auto&& handle) {
        if (control != nullptr && !control->Name.empty()) handle(*control);
        return true;
    };
    const auto checked = [&](TCheckControl& box) { ReadOrSaveChecked(w, box.Name, box.Checked); };
    // Groups keep only the selected index, read back only when it lies inside the items.
    const auto group = [&](TItemsGroup& g) {
        if (w.reading)
            ReadItemIndex(w, g.Name, g.Items.Count(), g.ItemIndex);
        else
            w.ini.WriteInteger(g.Name, u"i", g.ItemIndex);
    };
    // The kinds are tested in order and the first match wins, e.g. TmyAdvFilterCombo before the
    // general TMS combos and TCustomElEdit before TCustomEdit.
    if (IsKindOf(c, u"TCustomListBox")) {
        if (!MEMINI_include_Listboxes) return true;
        return named(As<TCustomListBox>(c), [&](TCustomListBox& b) { ReadOrSaveListBox(w, b); });
    }
    if (IsKindOf(c, u"TElCheckGroup"))
        return named(As<TElCheckGroup>(c), [&](TElCheckGroup& g) {
            for (int32_t n = 0; n < g.Items.Count(); ++n) {
                bool mark = g.Checked(n);
                // One key per item, "checked0", "checked1" and so on, in the group's section; a
                // missing key unchecks the item on reading.
                ReadOrSaveChecked(w, g.Name, mark, u"checked" + IntToStr(n));
                g.SetChecked(n, mark);
            }
        });
    if (IsKindOf(c, u"TElDateTimePicker"))
        return named(As<TElDateTimePicker>(c), [&](TElDateTimePicker& p) {
            if (w.reading) {
                TDateTime date = 0;
                // The date is written and parsed with the user's format settings; text that does
                // not parse leaves the picker's date unchanged.
                if (TryStrToDate(w.ini.ReadString(p.Name, u"text", u""), date,
                                 UserDefaultFormatSettings))
                    p.Date = date;
            } else {
                w.ini.WriteString(p.Name, u"text", DateToStr(p.Date, UserDefaultFormatSettings));
            }
        });
    for (std::u16string_view kind : {u"TElCheckBox", u"TAdvOfficeCheckBox", u"TCheckBox"})
        if (IsKindOf(c, kind)) return named(As<TCheckControl>(c), checked);
    if (IsKindOf(c, u"TElSpinEdit"))
        return named(As<TElSpinEdit>(c), [&](TElSpinEdit& e) {
            if (w.reading)
                e.Value = w.ini.ReadInteger(e.Name, u"value", 0);
            else
                w.ini.WriteInteger(e.Name, u"value", e.Value);
        });
    if (IsKindOf(c, u"TAdvSpinEdit"))
        return named(As<TAdvSpinEdit>(c), [&](TAdvSpinEdit& e) {
            // Float spin edits keep a float value; any other spin type keeps an integer. Both sit
            // under "value".
            if (e.SpinType == sptFloat) {
                if (w.reading)
                    e.FloatValue = w.ini.ReadFloat(e.Name, u"value", 0);
                else
                    w.ini.WriteFloat(e.Name, u"value", e.FloatValue);
            } else if (w.reading) {
                e.Value = w.ini.ReadInteger(e.Name, u"value", 0);
            } else {
                w.ini.WriteInteger(e.Name, u"value", e.Value);
            }
        });
    for (std::u16string_view kind : {u"TElRadioButton", u"TAdvOfficeRadioButton", u"TRadioButton"})
        if (IsKindOf(c, kind)) return named(As<TCheckControl>(c), checked);
    for (std::u16string_view kind : {u"TElRadioGroup", u"TAdvOfficeRadioGroup", u"TRadioGroup"})
        if (IsKindOf(c, kind)) return named(As<TItemsGroup>(c), group);
    if (IsKindOf(c, u"TElComboBox"))
        return named(As<TElComboBox>(c), [&](TElComboBox& b) {
            // Sorting is turned off in both directions, so the items keep the stored order the
            // index refers to. On saving, UpdateHistory runs first when AutoAddValues is set.
            b.Sorted = false;
            if (!w.reading && b.AutoAddValues) b.UpdateHistory();
            ReadOrSaveItems(w, b.Name, b.Items, b.ItemIndex);
        });
    if (IsKindOf(c, u"TmyAdvFilterCombo"))
        return named(As<TmyAdvFilterCombo>(c),
                     [&](TmyAdvFilterCombo& b) { ReadOrSaveFilterCombo(w, b); });
    if (IsKindOf(c, u"TAdvCustomCombo") || IsKindOf(c, u"TAdvCustomComboBox"))
        return named(As<TCustomComboBox>(c),
                     [&](TCustomComboBox& b) { ReadOrSaveTmsCombo(w, b); });
    if (IsKindOf(c, u"TCustomElEdit"))
        return named(As<TCustomElEdit>(c), [&](TCustomElEdit& e) { ReadOrSaveElEdit(w, e); });
    if (IsKindOf(c, u"TCustomEdit"))
        return named(As<TCustomEdit>(c),
                     [&](TCustomEdit& e) { ReadOrSaveStandardEdit(w, e); });
    // An unknown kind makes the walker walk into the components it owns.
    return false;
}

void WalkComponents(TComponent* component, const Walk& w) {
    // Set only when the walked component is a TReadAndSaveIniFrame.
    const auto* frame = dynamic_cast<const TReadAndSaveIniFrame*>(component);
    for (int32_t n = 0; n < component->ComponentCount(); ++n) {
        TComponent* c = component->Components(n);
        if (w.reading) {
            // A control refusing its stored values keeps its state; the
            // others are still restored.
            try {
                // A handled component's owned components are not walked.
                if (ReadOrSaveControl(w, c)) continue;
            } catch (const std::exception& e) {
                // A failed restore is logged and the component skipped, its owned components
                // included.
                Log(u"[" + c->Name + u"] not restored: " + UTF8ToString(e.what()));
                continue;
            }
        } else if (ReadOrSaveControl(w, c)) {
            continue;
        }
        // In a frame whose cansavedata is false, the first unhandled component ends the walk of
        // all remaining components of that frame.
        if (frame != nullptr && !frame->cansavedata) return;
        WalkComponents(c, w);
    }
}

}  // namespace

void ReadOrSaveComponents(TComponent* component, TMyIniFile& ini, bool reading) {
    // A null component is ignored.
    if (component != nullptr) WalkComponents(component, Walk{ini, reading});
}

// --------------------------------------------------------- ReadIni / SaveIni

void ReadIni(TComponent* form, std::u16string_view file_name) {
    try {
        // A null form, empty name or missing file reads nothing. Exceptions here are logged and
        // not passed on.
        if (form == nullptr || file_name.empty() || !DriveAndFileExist(file_name)) return;
        TMyIniFile ini{std::u16string(file_name)};
        ReadOrSaveComponents(form, ini, true);
    } catch (const std::exception& e) {
        Log(u"\"" + std::u16string(file_name) + u"\" not read: " + UTF8ToString(e.what()));
    } catch (...) {
        Log(u"\"" + std::u16string(file_name) + u"\" not read");
    }
}

void ReadIni(TComponent* form, const char16_t* file_name) {
    // A null name becomes empty, so nothing is read.
    ReadIni(form, std::u16string_view(file_name != nullptr ? file_name : u""));
}

void ReadIni(TComponent* form) { ReadIni(form, ProgramIniName()); }

void ReadIni(TComponent* form, bool in_my_documents) {
    std::u16string name;
    try {
        // A failure to build the name is logged and nothing is read.
        name = IniNameInFolder(in_my_documents);
    } catch (const std::exception& e) {
        Log(u"no file name: " + UTF8ToString(e.what()));
        return;
    }
    ReadIni(form, name);
}

void SaveIni(TComponent* form, std::u16string_view file_name) {
    const std::u16string folder = FolderPart(file_name);
    // A folder part of 2 characters or fewer saves nothing: "x.ini" has "" and "/x.ini" has "/".
    // Unlike ReadIni, errors after this point reach the caller.
    if (form == nullptr || folder.size() <= 2) return;
    TMyIniFile ini{std::u16string(file_name)};
    std::error_code ec;
    std::filesystem::create_directories(ToPath(folder), ec);
    // A folder that cannot be created raises EFCreateError, and the file is not written.
    if (ec) throw EFCreateError(u"Cannot create folder \"" + folder + u"\"");
    // Only this form's sections are replaced; the others stay.
    ReadOrSaveComponents(form, ini, false);
    ini.UpdateFile();
}

void SaveIni(TComponent* form, const char16_t* file_name) {
    // A null name becomes empty, so nothing is saved.
    SaveIni(form, std::u16string_view(file_name != nullptr ? file_name : u""));
}

void SaveIni(TComponent* form) { SaveIni(form, ProgramIniName()); }

void SaveIni(TComponent* form, bool in_my_documents) {
    // Exceptions from IniNameInFolder reach the caller here; the bool ReadIni catches them
    // instead.
    SaveIni(form, IniNameInFolder(in_my_documents));
}

}  // namespace cv
