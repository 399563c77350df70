#include "styledcontrols/ReadAndSaveIni.h"

namespace cv {

bool MEMINI_include_Listboxes = false;
bool MEMINI_include_checklistbox_checkeds = false;
bool MEMINI_include_Memos = false;

TMyIniFile::TMyIniFile(std::u16string file_name) : TMemIniFile(std::move(file_name)) {}
void TMyIniFile::ReadMultiString(std::u16string_view, TStrings&) const {}
void TMyIniFile::WriteMultiString(std::u16string_view, const TStrings&) {}
void TMyIniFile::WriteMultiString(std::u16string_view, const TStrings&, int32_t) {}
void TMyIniFile::WriteOneString(std::u16string_view, std::u16string_view, const TObject*,
                                int32_t) {}
TColor TMyIniFile::ReadColor(std::u16string_view, std::u16string_view, TColor d) const {
    return d;
}
void TMyIniFile::WriteColor(std::u16string_view, std::u16string_view, TColor) {}
void TMyIniFile::UpdateFile() { TMemIniFile::UpdateFile(); }

std::u16string ProgramDriveRoot() { return u"/"; }
std::u16string PathFromIni(std::u16string_view text, bool) { return std::u16string(text); }
std::u16string PathToIni(std::u16string_view text) { return std::u16string(text); }
std::u16string IniNameInFolder(bool) { return {}; }
void ReadIni(TComponent*, std::u16string_view) {}
void ReadIni(TComponent* form, const char16_t* name) {
    ReadIni(form, std::u16string_view(name ? name : u""));
}
void ReadIni(TComponent*) {}
void ReadIni(TComponent*, bool) {}
void SaveIni(TComponent*, std::u16string_view) {}
void SaveIni(TComponent* form, const char16_t* name) {
    SaveIni(form, std::u16string_view(name ? name : u""));
}
void SaveIni(TComponent*) {}
void SaveIni(TComponent*, bool) {}
void ReadOrSaveComponents(TComponent*, TMyIniFile&, bool) {}

}  // namespace cv
