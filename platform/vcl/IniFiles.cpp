/*
 * Reads and writes INI-style settings. TCustomIniFile turns typed values into strings and back
 * through ReadString and WriteString, using invariant format settings, and falls back to the
 * default when a value is missing or does not convert. TMemIniFile keeps the whole file in memory
 * as sections of lines, each with a map from folded name to position. Lookups therefore ignore
 * case and surrounding blanks, while comments and key order survive a load and save. The file is
 * loaded at construction through SetStrings, and UpdateFile writes it back through
 * SaveThroughTemporaryFile in the encoding it was read in or was given.
 */
#include "platform/vcl/IniFiles.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// Any code unit up to the space counts as blank, so tabs and other control characters are trimmed
// too.
constexpr bool IsBlank(char16_t c) { return c <= u' '; }

std::u16string_view TrimBlanks(std::u16string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// The name as it is looked up: blanks trimmed, case-folded code point by
// code point (simple folding; lone surrogates stay as they are).
std::u16string FoldName(std::u16string_view name) {
    // Trimming first makes " key " and "key" the same entry.
    name = TrimBlanks(name);
    std::u16string out;
    out.reserve(name.size());
    const size_t n = name.size();
    for (size_t i = 0; i < n;) {
        const char16_t c = name[i];
        // ASCII takes a short path where only A-Z change, by adding 32 ('A' 0x41 becomes 'a'
        // 0x61).
        if (c < 0x80) {
            out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
            ++i;
            continue;
        }
        UChar32 cp;
        // U16_NEXT advances i by two over a surrogate pair and by one otherwise.
        U16_NEXT(name.data(), i, n, cp);
        const UChar32 folded = u_foldCase(cp, U_FOLD_CASE_DEFAULT);
        // A folded code point above the BMP is written back as a lead and trail pair.
        if (folded <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(folded));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(folded)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(folded)));
        }
    }
    return out;
}

// "[name]" with no "=" in it; the line is already trimmed.
bool IsSectionHeader(std::u16string_view line) {
    // A line such as "[a=b]" is read as a key line instead, with key "[a" and value "b]".
    return line.size() >= 2 && line.front() == u'[' && line.back() == u']' &&
           line.find(u'=') == std::u16string_view::npos;
}

// Lowers every stored index above `removed` by one.
void CloseGap(std::unordered_map<std::u16string, size_t>& index, size_t removed) {
    // After an element is erased from a vector, every later one moves down a slot: removing index
    // 1 of 0, 1, 2 turns the stored 2 into 1.
    for (auto& entry : index)
        if (entry.second > removed) --entry.second;
}

}  // namespace

// ---- TCustomIniFile ----

TCustomIniFile::TCustomIniFile(std::u16string file_name)
    : file_name_(std::move(file_name)), format_settings_(InvariantFormatSettings()) {}

TCustomIniFile::~TCustomIniFile() = default;

// The typed readers share this: the raw string with blanks trimmed, so " 42 " reads as 42.
std::u16string TCustomIniFile::ReadTrimmed(std::u16string_view section,
                                           std::u16string_view ident) const {
    // A missing key and an empty value are alike here: neither converts.
    return std::u16string(TrimBlanks(ReadString(section, ident, u"")));
}

int32_t TCustomIniFile::ReadInteger(std::u16string_view section, std::u16string_view ident,
                                    int32_t default_value) const {
    int32_t value;
    // Anything TryStrToInt refuses, an empty string included, gives default_value.
    return TryStrToInt(ReadTrimmed(section, ident), value) ? value : default_value;
}

void TCustomIniFile::WriteInteger(std::u16string_view section, std::u16string_view ident,
                                  int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

int64_t TCustomIniFile::ReadInt64(std::u16string_view section, std::u16string_view ident,
                                  int64_t default_value) const {
    int64_t value;
    return TryStrToInt64(ReadTrimmed(section, ident), value) ? value : default_value;
}

void TCustomIniFile::WriteInt64(std::u16string_view section, std::u16string_view ident,
                                int64_t value) {
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(std::u16string_view section, std::u16string_view ident,
                              bool default_value) const {
    // Reads through ReadInteger: any nonzero integer is true and "0" is false, while text that is
    // no integer, such as "true", falls back to the default.
    return ReadInteger(section, ident, default_value ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::u16string_view section, std::u16string_view ident,
                               bool value) {
    // Booleans are stored as 1 and 0 so that ReadBool reads them back.
    WriteString(section, ident, value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(std::u16string_view section, std::u16string_view ident,
                                 double default_value) const {
    const std::u16string text = ReadTrimmed(section, ident);
    // An empty value skips both parse attempts.
    if (text.empty()) return default_value;
    double value;
    if (TryStrToFloat(text, value, format_settings_)) return value;
    // A file written under a locale with the other decimal separator.
    const char16_t own = format_settings_.DecimalSeparator;
    // The other separator is ',' for '.' and '.' for ','; any other own separator leaves no
    // fallback.
    const char16_t other = own == u'.' ? u',' : (own == u',' ? u'.' : char16_t{0});
    // The retry happens only when the text has the other separator and not its own. With '.' as
    // its own, "3,5" is retried with ',' and reads as 3.5, while "1.234,5" is not retried.
    if (other != 0 && text.find(other) != std::u16string::npos &&
        text.find(own) == std::u16string::npos) {
        TFormatSettings settings = format_settings_;
        settings.DecimalSeparator = other;
        // This keeps the two separators distinct when the thousands separator was the one now used
        // for decimals.
        if (settings.ThousandSeparator == other) settings.ThousandSeparator = own;
        if (TryStrToFloat(text, value, settings)) return value;
    }
    return default_value;
}

void TCustomIniFile::WriteFloat(std::u16string_view section, std::u16string_view ident,
                                double value) {
    // Written with the same format settings the readers use, so values read back as written.
    WriteString(section, ident, FloatToStr(value, format_settings_));
}

TDateTime TCustomIniFile::ReadDate(std::u16string_view section, std::u16string_view ident,
                                   TDateTime default_value) const {
    TDateTime value;
    return TryStrToDate(ReadTrimmed(section, ident), value, format_settings_) ? value
                                                                             : default_value;
}

TDateTime TCustomIniFile::ReadDateTime(std::u16string_view section, std::u16string_view ident,
                                       TDateTime default_value) const {
    TDateTime value;
    return TryStrToDateTime(ReadTrimmed(section, ident), value, format_settings_)
               ? value
               : default_value;
}

TDateTime TCustomIniFile::ReadTime(std::u16string_view section, std::u16string_view ident,
                                   TDateTime default_value) const {
    TDateTime value;
    return TryStrToTime(ReadTrimmed(section, ident), value, format_settings_) ? value
                                                                             : default_value;
}

void TCustomIniFile::WriteDate(std::u16string_view section, std::u16string_view ident,
                               TDateTime value) {
    WriteString(section, ident, DateToStr(value, format_settings_));
}

void TCustomIniFile::WriteDateTime(std::u16string_view section, std::u16string_view ident,
                                   TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value, format_settings_));
}

void TCustomIniFile::WriteTime(std::u16string_view section, std::u16string_view ident,
                               TDateTime value) {
    WriteString(section, ident, TimeToStr(value, format_settings_));
}

// ---- TMemIniFile ----

struct TMemIniFile::Section {
    // A key (is_key) or a line kept as it is (text in value).
    struct Line {
        // The key as written with blanks trimmed; empty for a kept line.
        std::u16string key;
        // The text after '=' left untrimmed, or the whole raw line for a kept line.
        std::u16string value;
        bool is_key;
    };

    std::u16string name;
    // Comments and other non-key lines stay in file order among the keys.
    std::vector<Line> lines;
    std::unordered_map<std::u16string, size_t> keys;  // folded key -> index in lines

    const Line* Find(std::u16string_view ident) const {
        const auto it = keys.find(FoldName(ident));
        return it == keys.end() ? nullptr : &lines[it->second];
    }

    // False when the key is present already (the first one counts).
    bool AddKey(std::u16string folded, std::u16string_view key, std::u16string_view value) {
        // emplace fails on a folded key already present, leaving keys and lines unchanged;
        // otherwise the new line's index is the current size.
        if (!keys.emplace(std::move(folded), lines.size()).second) return false;
        lines.push_back({std::u16string(key), std::u16string(value), true});
        return true;
    }
};

TMemIniFile::TMemIniFile(std::u16string file_name) : TCustomIniFile(std::move(file_name)) {
    // Loading starts at once; with no file the object starts empty and still takes writes.
    LoadValues();
}

TMemIniFile::~TMemIniFile() = default;

const TMemIniFile::Section* TMemIniFile::FindSection(std::u16string_view section) const {
    // Lookups fold the name the way AddSection stores it, so a section written as "[Main]" is
    // found as " main ".
    const auto it = section_index_.find(FoldName(section));
    return it == section_index_.end() ? nullptr : sections_[it->second].get();
}

TMemIniFile::Section* TMemIniFile::FindSection(std::u16string_view section) {
    const auto it = section_index_.find(FoldName(section));
    return it == section_index_.end() ? nullptr : sections_[it->second].get();
}

TMemIniFile::Section* TMemIniFile::AddSection(std::u16string_view trimmed_name) {
    auto section = std::make_unique<Section>();
    section->name = std::u16string(trimmed_name);
    Section* added = section.get();
    if (trimmed_name.empty()) {
        // The nameless section stands before every header of the file.
        for (auto& entry : section_index_) ++entry.second;
        // Inserting at the front moves every other section down a slot, hence the index shift just
        // above.
        sections_.insert(sections_.begin(), std::move(section));
        section_index_.emplace(std::u16string(), 0);
    } else {
        // A named section goes last and takes the current size as its index.
        section_index_.emplace(FoldName(trimmed_name), sections_.size());
        sections_.push_back(std::move(section));
    }
    return added;
}

bool TMemIniFile::SectionExists(std::u16string_view section) const {
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::u16string_view section, std::u16string_view ident) const {
    const Section* s = FindSection(section);
    return s != nullptr && s->Find(ident) != nullptr;
}

std::u16string TMemIniFile::ReadString(std::u16string_view section, std::u16string_view ident,
                                       std::u16string_view default_value) const {
    if (const Section* s = FindSection(section))
        if (const Section::Line* line = s->Find(ident)) return line->value;
    return std::u16string(default_value);
}

void TMemIniFile::WriteString(std::u16string_view section, std::u16string_view ident,
                              std::u16string_view value) {
    Section* s = FindSection(section);
    // A missing section is made on first write, named as given with blanks trimmed.
    if (s == nullptr) s = AddSection(TrimBlanks(section));
    std::u16string folded = FoldName(ident);
    const auto it = s->keys.find(folded);
    // An existing key keeps its original spelling and position, and only its value changes.
    if (it != s->keys.end())
        s->lines[it->second].value = std::u16string(value);
    else
        s->AddKey(std::move(folded), TrimBlanks(ident), value);
}

void TMemIniFile::ReadSection(std::u16string_view section, TStrings& strings) const {
    strings.BeginUpdate();
    // BeginUpdate and EndUpdate stay paired even if Clear or Add throws, because the catch ends
    // the update before rethrowing.
    try {
        strings.Clear();
        if (const Section* s = FindSection(section))
            for (const auto& line : s->lines)
                if (line.is_key) strings.Add(line.key);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& strings) const {
    strings.BeginUpdate();
    try {
        strings.Clear();
        // Every section is listed, the nameless one as an empty name when it exists.
        for (const auto& s : sections_) strings.Add(s->name);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TMemIniFile::ReadSectionValues(std::u16string_view section, TStrings& strings) const {
    strings.BeginUpdate();
    try {
        strings.Clear();
        if (const Section* s = FindSection(section))
            for (const auto& line : s->lines)
                if (line.is_key) strings.Add(line.key + u'=' + line.value);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TMemIniFile::EraseSection(std::u16string_view section) {
    const auto it = section_index_.find(FoldName(section));
    if (it == section_index_.end()) return;
    const size_t removed = it->second;
    section_index_.erase(it);
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(removed));
    CloseGap(section_index_, removed);
}

void TMemIniFile::ClearSection(std::u16string_view section) {
    Section* s = FindSection(section);
    if (s == nullptr) return;
    // The section itself stays, now empty, so it is still listed and written with its header.
    s->lines.clear();
    s->keys.clear();
}

void TMemIniFile::DeleteKey(std::u16string_view section, std::u16string_view ident) {
    Section* s = FindSection(section);
    if (s == nullptr) return;
    const auto it = s->keys.find(FoldName(ident));
    if (it == s->keys.end()) return;
    const size_t removed = it->second;
    s->keys.erase(it);
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(removed));
    // Keeps the key map matching the shifted line positions.
    CloseGap(s->keys, removed);
}

void TMemIniFile::Clear() {
    sections_.clear();
    section_index_.clear();
}

void TMemIniFile::GetStrings(TStrings& list) const {
    list.BeginUpdate();
    try {
        list.Clear();
        for (const auto& s : sections_) {
            // The nameless section writes no header and is skipped when empty; any other section
            // writes its header even with no lines.
            if (s->name.empty()) {
                if (s->lines.empty()) continue;
            } else {
                list.Add(u'[' + s->name + u']');
            }
            for (const auto& line : s->lines)
                list.Add(line.is_key ? line.key + u'=' + line.value : line.value);
            // A blank line ends every written section.
            list.Add(std::u16string());
        }
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

void TMemIniFile::SetStrings(const TStrings& list) {
    Clear();
    Section* current = nullptr;
    // Lines before the first header go into the nameless section, which is made only when such a
    // line appears.
    const auto target = [&]() -> Section& {
        if (current == nullptr) {
            current = FindSection(u"");
            if (current == nullptr) current = AddSection(u"");
        }
        return *current;
    };
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        const std::u16string& text = list[i];
        const std::u16string_view trimmed = TrimBlanks(text);
        // Blank lines are dropped here; GetStrings writes its own between sections.
        if (trimmed.empty()) continue;
        if (IsSectionHeader(trimmed)) {
            const std::u16string_view name = TrimBlanks(trimmed.substr(1, trimmed.size() - 2));
            // A repeated header joins the earlier section, so its keys merge in and the first key
            // wins.
            current = FindSection(name);
            if (current == nullptr) current = AddSection(name);
            continue;
        }
        const size_t eq = text.find(u'=');
        // Lines starting with ';' and lines with no '=' are kept verbatim, untrimmed, as non-key
        // lines.
        if (trimmed.front() == u';' || eq == std::u16string::npos) {
            target().lines.push_back({std::u16string(), text, false});
            continue;
        }
        // The key is the trimmed text before the first '=' and the value is everything after it,
        // untrimmed, so "a = b" gives key "a" and value " b".
        const std::u16string_view key = TrimBlanks(std::u16string_view(text).substr(0, eq));
        // A repeated key: the first one counts, later ones are dropped.
        target().AddKey(FoldName(key), key, std::u16string_view(text).substr(eq + 1));
    }
}

void TMemIniFile::LoadValues() {
    Clear();
    // No file name, or a path that is not a regular file, leaves the list empty without error.
    if (file_name_.empty()) return;
    std::error_code ec;
    const std::filesystem::path path = ToPath(file_name_);
    if (!std::filesystem::is_regular_file(path, ec)) return;
    TStringList list;
    list.LoadFromFile(file_name_);
    const auto size = std::filesystem::file_size(path, ec);
    // The file's encoding is taken only when SetEncoding has not chosen one and the file size was
    // read and is above zero; otherwise encoding_ stays as it was.
    if (!encoding_set_ && !ec && size > 0) {
        encoding_ = list.Encoding();
        code_page_ = list.EncodingCodePage();
    }
    SetStrings(list);
}

void TMemIniFile::Rename(std::u16string file_name, bool reload) {
    file_name_ = std::move(file_name);
    // Without reload, the contents in memory stay and are saved under the new name.
    if (reload) LoadValues();
}

void TMemIniFile::SetEncoding(TEncodingKind encoding, uint32_t code_page) {
    encoding_ = encoding;
    // A code page is kept only for encAnsi; other encodings store 0.
    code_page_ = encoding == encAnsi ? code_page : 0;
    // From now on LoadValues keeps this encoding instead of the file's.
    encoding_set_ = true;
}

void TMemIniFile::SaveToStream(TStream& stream) const {
    TStringList list;
    GetStrings(list);
    // The text is written in encoding_ and code_page_, the ones read from the file or set.
    list.SaveToStream(stream, encoding_, code_page_);
}

void TMemIniFile::UpdateFile() {
    if (file_name_.empty()) throw EFCreateError(u"Cannot create file \"\". No file name");
    // The whole contents are written through SaveToStream in the kept encoding.
    SaveThroughTemporaryFile(file_name_, [this](TStream& stream) {
        SaveToStream(stream);
        return true;
    });
}

}  // namespace cv
