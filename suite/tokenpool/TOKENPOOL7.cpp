#include "suite/tokenpool/TOKENPOOL7.h"

#include <map>

namespace cv {

namespace {

struct TokenpoolState {
    textsett_rec32 text_settings{};
    bool selecting_within = false;
    TSelectTextFile_RecW select_within[28]{};
    int32_t cut_start_of_text_line = 0;
    bool logging = false;
    std::u16string log_filename;
    bool tags_wanted = false, tags_exclude_wanted = false, tags_translate_wanted = false;
    bool tag_modified = false, tags_exclude_modified = false, tag_translate_modified = false;
    tProgressParams progress{};
    HWND shell_wnd = 0;
    HWND progress_wnd = 0;
    std::map<tool_type, HWND> tool_wnds;
    uint8_t words_per_million = 0;
    std::map<tool_type, match_basis_type> match_basis;
    std::map<tool_type, std::u16string> match_template;
    std::u16string temp_zip_folder;
};

TokenpoolState& State() {
    static TokenpoolState state;
    return state;
}

bool RuleInRange(uint16_t rule) { return rule >= 1 && rule <= 28; }

}  // namespace

void GetTextSettings(textsett_rec32& rec) { rec = State().text_settings; }
void SetTextSettings(const textsett_rec32& rec) { State().text_settings = rec; }
bool GetTextSelectingWithin() { return State().selecting_within; }
void SetTextSelectingWithin(bool on) { State().selecting_within = on; }
void GetTextSelectWithinContext(uint16_t rule, TSelectTextFile_RecW& rec) {
    rec = RuleInRange(rule) ? State().select_within[rule - 1] : TSelectTextFile_RecW{};
}
void SetTextSelectWithinContext(uint16_t rule, const TSelectTextFile_RecW& rec) {
    if (RuleInRange(rule)) State().select_within[rule - 1] = rec;
}
int32_t GetCutStartOfTextLine() { return State().cut_start_of_text_line; }
void SetCutStartOfTextLine(int32_t n) { State().cut_start_of_text_line = n; }

bool GetLogging() { return State().logging; }
void SetLogging(bool on) { State().logging = on; }
std::u16string GetTheLogFilename() { return State().log_filename; }
void SetTheLogFilename(const std::u16string& name) { State().log_filename = name; }

bool GetTagsWanted() { return State().tags_wanted; }
bool GetTagsExcludeWanted() { return State().tags_exclude_wanted; }
bool GetTagsTranslateWanted() { return State().tags_translate_wanted; }
void SetTagsWanted(bool on) { State().tags_wanted = on; }
void SetTagsExcludeWanted(bool on) { State().tags_exclude_wanted = on; }
void SetTagsTranslateWanted(bool on) { State().tags_translate_wanted = on; }
bool GetTagModified() { return State().tag_modified; }
bool GetTagsExcludeModified() { return State().tags_exclude_modified; }
bool GetTagTranslateModified() { return State().tag_translate_modified; }
void SetTagModified(bool on) { State().tag_modified = on; }
void SetTagsExcludeModified(bool on) { State().tags_exclude_modified = on; }
void SetTagTranslateModified(bool on) { State().tag_translate_modified = on; }

void SetProgressParams(const tProgressParams& params) { State().progress = params; }
void GetProgressParams(tProgressParams& params) { params = State().progress; }
HWND GetShellWnd() { return State().shell_wnd; }
void SetShellWnd(HWND wnd) { State().shell_wnd = wnd; }
HWND GetProgressWnd() { return State().progress_wnd; }
void SetProgressWnd(HWND wnd) { State().progress_wnd = wnd; }
void SetWnd(tool_type tool, HWND wnd) { State().tool_wnds[tool] = wnd; }
HWND GetWnd(tool_type tool) {
    const auto it = State().tool_wnds.find(tool);
    return it == State().tool_wnds.end() ? 0 : it->second;
}
void UnSetWnd(tool_type tool, HWND wnd) {
    const auto it = State().tool_wnds.find(tool);
    if (it != State().tool_wnds.end() && it->second == wnd) State().tool_wnds.erase(it);
}

uint8_t GetDisplayWordsPerMillion() { return State().words_per_million; }
void SetDisplayWordsPerMillion(uint8_t how) { State().words_per_million = how; }
match_basis_type GetMatchBasis(tool_type tool) {
    const auto it = State().match_basis.find(tool);
    return it == State().match_basis.end() ? file_based : it->second;
}
void SetMatchBasis(tool_type tool, match_basis_type basis) { State().match_basis[tool] = basis; }
std::u16string GetMatchFiftyWidechar(tool_type tool) {
    const auto it = State().match_template.find(tool);
    return it == State().match_template.end() ? std::u16string() : it->second;
}
void SetMatchFiftyWidechar(tool_type tool, const std::u16string& text) {
    State().match_template[tool] = text.substr(0, 50);
}

std::u16string GetTempZipFolder() { return State().temp_zip_folder; }
void SetTempZipFolder(const std::u16string& folder) { State().temp_zip_folder = folder; }

void ResetTokenpool() { State() = TokenpoolState{}; }

}  // namespace cv
