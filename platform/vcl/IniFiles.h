// Ini files: TCustomIniFile, the typed reads and writes over an abstract
// store of strings, and TMemIniFile, an ini file held whole in memory.
//
// Names. Section and key names compare without regard to case: both sides are
// case-folded (ASCII, then Unicode simple case folding code point by code
// point, so "Ärger" matches "äRGER" and "ΟΔΟΣ" matches "οδος" and "οδoς").
// Blanks (characters up to U+0020) around a name do not count: every call
// trims them, as reading a file does. A section or key keeps the spelling it
// was first written with; a later write in another case changes the value
// only.
//
// Values are kept exactly: nothing is trimmed, a value may begin or end with
// blanks and may hold "=", ";", "[" and "]". Only the line break ends a value,
// so a value holding CR or LF does not survive writing the file. The typed
// reads (integers, floats, Booleans, dates) trim blanks before converting.
//
// The file (TMemIniFile reads it when made, UpdateFile writes it):
//   - A line whose text, blanks trimmed, starts with "[", ends with "]" and
//     holds no "=" is a section header; the name is the text between the
//     brackets, trimmed. So "[a]=b" is the key "[a]" with the value "b".
//     Section names holding "=" (or a line break) therefore do not survive
//     writing the file.
//   - Other lines holding "=" are keys: the key is the text before the first
//     "=", trimmed; the value is everything after it, as it is. A key name
//     holding "=", or starting with ";", does not survive writing the file.
//   - Blank lines are skipped. Comment lines (";" first after blanks) and
//     lines without "=" are kept as they are, in their place, and written back;
//     they are not keys.
//   - Lines before the first header belong to the nameless section (name "")
//     and are written back first, without a header; "[]" names that section
//     too. ReadSections lists it (first) when present.
//   - A key repeated in one section: the first line counts and later ones are
//     dropped as the file is read. A section repeated in the file: its lines
//     join the first section of that name.
//   - Written: each section as its header line, its lines, then one empty
//     line; lines end with CR LF.
//   - Encodings on reading: a byte-order mark of UTF-8, UTF-16 LE or UTF-16 BE,
//     otherwise the default 8-bit code page. On writing: the encoding given to
//     SetEncoding; until then, the one the file was read in, or UTF-16 LE for a
//     file that did not exist. UTF encodings are written with their
//     byte-order mark.
//
// Numbers and dates:
//   - ReadInteger/ReadInt64 take decimal, "$" or "0x" hexadecimal; a value
//     that does not convert (or does not fit) gives the default.
//   - ReadBool/WriteBool (here) use "1" and "0"; any integer other than 0
//     reads true, anything that is not an integer gives the default.
//   - Floats and dates use the ini file's format settings, which are the
//     invariant ones ("." decimal point, "MM/dd/yyyy", "hh:nn:ss") unless
//     SetFormatSettings gives others. A float that does not convert with the
//     settings' decimal separator is tried once more with the other of "."
//     and ",", when only that one occurs in it (files written under a locale
//     with a decimal comma).
//
// Speed: sections and keys are found through hash tables of their folded
// names. DeleteKey and EraseSection cost a pass over the section's keys (or
// the sections).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vcl/DateUtils.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"

namespace cv {

class TStream;

class TCustomIniFile {
public:
    explicit TCustomIniFile(std::u16string file_name);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::u16string& FileName() const noexcept { return file_name_; }

    // ---- The store ----
    virtual bool SectionExists(std::u16string_view section) const = 0;
    virtual bool ValueExists(std::u16string_view section, std::u16string_view ident) const = 0;
    // The value, or default_value when the section or key is missing.
    virtual std::u16string ReadString(std::u16string_view section, std::u16string_view ident,
                                      std::u16string_view default_value) const = 0;
    // Replaces the value of a present key; otherwise adds the key at the end
    // of its section, and the section at the end of the file.
    virtual void WriteString(std::u16string_view section, std::u16string_view ident,
                             std::u16string_view value) = 0;
    // The list's contents are replaced by the section's keys (empty for a
    // missing section), in order.
    virtual void ReadSection(std::u16string_view section, TStrings& strings) const = 0;
    // The list's contents are replaced by the names of all sections, in order.
    virtual void ReadSections(TStrings& strings) const = 0;
    // The list's contents are replaced by a "key=value" line for each key.
    virtual void ReadSectionValues(std::u16string_view section, TStrings& strings) const = 0;
    virtual void EraseSection(std::u16string_view section) = 0;
    virtual void DeleteKey(std::u16string_view section, std::u16string_view ident) = 0;
    // Writes the whole file.
    virtual void UpdateFile() = 0;

    // ---- Typed values over ReadString and WriteString ----
    int32_t ReadInteger(std::u16string_view section, std::u16string_view ident,
                        int32_t default_value) const;
    void WriteInteger(std::u16string_view section, std::u16string_view ident, int32_t value);
    int64_t ReadInt64(std::u16string_view section, std::u16string_view ident,
                      int64_t default_value) const;
    void WriteInt64(std::u16string_view section, std::u16string_view ident, int64_t value);
    bool ReadBool(std::u16string_view section, std::u16string_view ident,
                  bool default_value) const;
    void WriteBool(std::u16string_view section, std::u16string_view ident, bool value);
    double ReadFloat(std::u16string_view section, std::u16string_view ident,
                     double default_value) const;
    // FloatToStr: 15 significant digits.
    void WriteFloat(std::u16string_view section, std::u16string_view ident, double value);
    TDateTime ReadDate(std::u16string_view section, std::u16string_view ident,
                       TDateTime default_value) const;
    TDateTime ReadDateTime(std::u16string_view section, std::u16string_view ident,
                           TDateTime default_value) const;
    TDateTime ReadTime(std::u16string_view section, std::u16string_view ident,
                       TDateTime default_value) const;
    // DateToStr, DateTimeToStr and TimeToStr with the format settings.
    void WriteDate(std::u16string_view section, std::u16string_view ident, TDateTime value);
    void WriteDateTime(std::u16string_view section, std::u16string_view ident, TDateTime value);
    void WriteTime(std::u16string_view section, std::u16string_view ident, TDateTime value);

    // The settings of floats and dates (invariant until set).
    const TFormatSettings& GetFormatSettings() const noexcept { return format_settings_; }
    void SetFormatSettings(const TFormatSettings& settings) { format_settings_ = settings; }

protected:
    std::u16string file_name_;

private:
    // The value with blanks trimmed; empty when the key is missing.
    std::u16string ReadTrimmed(std::u16string_view section, std::u16string_view ident) const;

    TFormatSettings format_settings_;
};

class TMemIniFile : public TCustomIniFile {
public:
    // Reads the file when it exists (errors of reading an existing file are
    // thrown); otherwise starts empty. Nothing reaches the disk before
    // UpdateFile.
    explicit TMemIniFile(std::u16string file_name);
    ~TMemIniFile() override;

    bool SectionExists(std::u16string_view section) const override;
    bool ValueExists(std::u16string_view section, std::u16string_view ident) const override;
    std::u16string ReadString(std::u16string_view section, std::u16string_view ident,
                              std::u16string_view default_value) const override;
    void WriteString(std::u16string_view section, std::u16string_view ident,
                     std::u16string_view value) override;
    void ReadSection(std::u16string_view section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(std::u16string_view section, TStrings& strings) const override;
    // The section with all its lines (comments too).
    void EraseSection(std::u16string_view section) override;
    void DeleteKey(std::u16string_view section, std::u16string_view ident) override;
    // Every line of the section (comments too) goes; the section keeps its
    // place among the others, so that keys written to it again stay there.
    // Nothing for a section that does not exist.
    void ClearSection(std::u16string_view section);
    // Writes the file through a temporary file beside it, renamed over it
    // once complete, so a failed write leaves the previous file as it was.
    // Errors are thrown (EFCreateError for an empty or unusable name).
    void UpdateFile() override;

    // Removes every section.
    void Clear();
    // The list's contents are replaced by the file's lines as UpdateFile
    // writes them.
    void GetStrings(TStrings& list) const;
    // Replaces the contents by the lines, read as the file is read.
    void SetStrings(const TStrings& list);
    // Takes the new file name; with reload, replaces the contents by that
    // file's (empty when it does not exist).
    void Rename(std::u16string file_name, bool reload);

    // The encoding UpdateFile writes (code_page for encAnsi: 0 is the default
    // 8-bit code page); reading the file later no longer changes it.
    void SetEncoding(TEncodingKind encoding, uint32_t code_page = 0);
    TEncodingKind Encoding() const noexcept { return encoding_; }
    uint32_t EncodingCodePage() const noexcept { return code_page_; }

    // Writes the file's bytes (byte-order mark and lines) to the stream; what
    // UpdateFile writes into the temporary file.
    virtual void SaveToStream(TStream& stream) const;

private:
    struct Section;

    // Clears, then reads the file when it exists.
    void LoadValues();
    const Section* FindSection(std::u16string_view section) const;
    Section* FindSection(std::u16string_view section);
    Section* AddSection(std::u16string_view trimmed_name);

    std::vector<std::unique_ptr<Section>> sections_;
    std::unordered_map<std::u16string, size_t> section_index_;  // folded name -> index
    TEncodingKind encoding_ = encUTF16LE;
    uint32_t code_page_ = 0;
    bool encoding_set_ = false;
};

}  // namespace cv
