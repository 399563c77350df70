// String lists: the abstract TStrings and TStringList, a list of UTF-16
// strings each with an object slot.
//
// Object slots. Every item carries one slot that holds nothing, an object
// (TObject*) or a plain number (intptr_t); the slot remembers which. The
// object calls (AddObject, InsertObject, SetObject, Objects, IndexOfObject)
// use the object form; the *Int calls (AddObjectInt, InsertObjectInt,
// SetObjectInt, ObjectAsInt, IndexOfObjectInt) the number form. Objects(i)
// answers nullptr for a slot that holds a number; ObjectAsInt(i) answers the
// number, or an object's address as an integer (0 for an empty slot).
//
// Ownership. A TStringList made with ownsObjects (or given SetOwnsObjects(true))
// deletes the object of an item when Delete or Clear removes the item, when
// Assign or SetText replaces the contents, and when the list is destroyed. It
// never deletes a number, nor an object that SetObject replaces (the caller
// keeps that one; SetObject(i, nullptr) followed by Delete(i) takes an object
// out of an owning list). An object whose Add is refused (dupIgnore, dupError)
// is not stored and stays the caller's. Assign and AddStrings copy object
// pointers: an owning list must not be handed objects that another owner
// deletes too.
//
// Comparison. TStringList::CompareStrings compares with the locale's collation,
// CompareStringW(Locale(), CaseSensitive() ? 0 : NORM_IGNORECASE, ...), where
// Locale() is GetUserDefaultLCID() as the list is made. Should CompareStringW
// fail (answer 0), and always when UseLocale() is false, it compares ordinally:
// by UTF-16 code unit, with each code unit case-folded (ICU simple folding)
// first unless CaseSensitive(). Identical texts compare equal without a
// collation call. Changing CaseSensitive, UseLocale or Locale re-sorts a sorted
// list. TStrings itself compares like a list with the default settings.
//
// Sorted lists. Add inserts at the place Find gives; Insert, Put, Exchange and
// Move raise EListError "Operation not allowed on sorted list" (so does
// SetValue for a name that is present, since it puts the new line in place).
// Find answers the first item equal to the text, or the place where the text
// would be inserted, with O(log n) comparisons; IndexOf uses it. Duplicates
// applies to sorted lists only; dupError raises EListError "String list does
// not allow duplicates". Lines added together (SetText, the Load calls,
// SetCommaText, SetDelimitedText, AddStrings) are sorted once and merged in;
// when one of them breaks dupError nothing is added. Sort and CustomSort do
// nothing on a list that is Sorted. The sorts are quicksorts: equal texts end
// up in no particular order.
//
// Text. Text() writes every line followed by LineBreak() (CR LF unless set).
// SetText splits at CR LF, a lone CR and a lone LF while LineBreak is one of
// those three, and at LineBreak exactly otherwise; a final line break adds no
// empty line and an empty text gives no lines. Zero characters are kept as
// text. CommaText is DelimitedText with ',' and '"' in place of Delimiter and
// QuoteChar (StrictDelimiter still applies). Without StrictDelimiter, blanks
// (U+0000..U+0020) separate items as the delimiter does and blanks around
// items are skipped; with it, only the delimiter separates. An item that
// begins with QuoteChar runs to the closing quote (or the end), with doubled
// quotes standing for one; a delimiter at the very end adds an empty item.
// Written, an item is quoted when it holds the quote, the delimiter or
// (without StrictDelimiter) a blank; a list of one empty item is written as
// two quotes. SetText, SetCommaText, SetDelimitedText and the Load calls
// replace the contents: they clear the list first (an owning list deletes its
// objects) and keep the list's settings.
//
// Files and streams. The Load calls read from the stream's position to its end.
// Without an encoding they look for a byte-order mark (EF BB BF UTF-8, FF FE
// UTF-16 LE, FE FF UTF-16 BE) and otherwise decode the bytes in the default
// 8-bit code page through the ANSI decoder hook below. With an encoding, a
// byte-order mark of that encoding is skipped. Malformed UTF-8 and a final odd
// byte of UTF-16 become U+FFFD. Encoding() tells what the last load used. The
// Save calls write UTF-16 LE unless told another encoding; a byte-order mark
// goes first for the UTF encodings while WriteBOM() (default true). SaveToFile
// writes a temporary file beside the target and renames it over the target,
// so a failed save leaves the previous file as it was.
//
// Index errors raise EListError "List index out of bounds (%d)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Objects.h"
#include "platform/win/WinTypes.h"

namespace cv {

class TStream;
class TStringList;

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// Encodings of text files and streams. encAnsi goes with a code page, where 0
// stands for the default 8-bit code page (the platform's CP_ACP).
enum TEncodingKind : uint8_t { encAnsi, encUTF8, encUTF16LE, encUTF16BE };

// The ANSI hooks: 8-bit text in a code page to UTF-16 and back (0 is the
// default 8-bit code page). The built-in pair below serves unless a host
// installs its own. Setting null restores the built-in; the
// previous hook is answered. Install them at start-up, not while lists load.
using TStringListAnsiDecoder = std::u16string (*)(std::string_view bytes, uint32_t codePage);
using TStringListAnsiEncoder = std::string (*)(std::u16string_view text, uint32_t codePage);
TStringListAnsiDecoder SetStringListAnsiDecoder(TStringListAnsiDecoder decoder);
TStringListAnsiEncoder SetStringListAnsiEncoder(TStringListAnsiEncoder encoder);

// The built-in hooks convert through the platform's code pages (0 = the process
// default 8-bit code page); encoding writes '?' for a character the page lacks.
std::u16string DecodeAnsiText(std::string_view bytes, uint32_t codePage);
std::string EncodeAnsiText(std::u16string_view text, uint32_t codePage);

// Writes count lines to stream in encoding, after the encoding's byte-order
// mark when writeBOM (for the UTF encodings): line(i, block) appends the
// i-th to block and answers true, or answers false when there is none (nor
// its break); each line is followed by lineBreak. Whole lines are gathered
// into blocks of about 32K units, so that no character is split and what
// the write holds does not grow with the text.
void WriteLinesToStream(TStream& stream, int32_t count, const std::function<bool(int32_t, std::u16string&)>& line,
                        std::u16string_view lineBreak, bool writeBOM, TEncodingKind encoding,
                        uint32_t codePage = 0);

// One item of a list: its text and its object slot. An empty slot is
// Data 0 with IsNumber false.
struct TStringItem {
    std::u16string String;
    intptr_t Data = 0;       // the object's address, or the number
    bool IsNumber = false;   // Data is a number, never an object
};

class TStrings {
public:
    virtual ~TStrings();
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // ---- Items ----
    virtual int32_t Count() const = 0;
    virtual const std::u16string& Get(int32_t index) const = 0;
    const std::u16string& operator[](int32_t index) const { return Get(index); }
    virtual void Put(int32_t index, const std::u16string& s) = 0;
    // Answer the index of the new item (of the present one when a sorted list
    // ignores a duplicate).
    int32_t Add(std::u16string s);
    int32_t AddObject(std::u16string s, TObject* object);
    int32_t AddObjectInt(std::u16string s, intptr_t number);
    // index may be Count() (appends).
    void Insert(int32_t index, std::u16string s);
    void InsertObject(int32_t index, std::u16string s, TObject* object);
    void InsertObjectInt(int32_t index, std::u16string s, intptr_t number);
    virtual void Delete(int32_t index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t index1, int32_t index2);
    // Moves the item (with its slot) so that it ends at newIndex.
    virtual void Move(int32_t curIndex, int32_t newIndex);
    // First item comparing equal (CompareStrings), or -1.
    virtual int32_t IndexOf(std::u16string_view s) const;
    // Copies the texts and slots of strings (which may be this list).
    void AddStrings(const TStrings& strings);
    void AddStrings(const std::vector<std::u16string>& strings);
    // Replaces the items by source's, with its text settings (LineBreak,
    // Delimiter, QuoteChar, NameValueSeparator, StrictDelimiter, WriteBOM).
    virtual void Assign(const TStrings& source);
    // Same count and same texts, code unit for code unit.
    bool Equals(const TStrings& other) const;

    // ---- Object slots ----
    TObject* Objects(int32_t index) const;
    void SetObject(int32_t index, TObject* object);
    intptr_t ObjectAsInt(int32_t index) const;
    void SetObjectInt(int32_t index, intptr_t number);
    bool ObjectIsInt(int32_t index) const;
    // First item whose slot holds this object (nullptr: an empty slot), or -1.
    int32_t IndexOfObject(const TObject* object) const;
    // First item whose ObjectAsInt is number, or -1.
    int32_t IndexOfObjectInt(intptr_t number) const;

    // ---- Updates (counted; lists that show their items may react) ----
    void BeginUpdate();
    void EndUpdate();
    int32_t UpdateCount() const { return updateCount_; }

    virtual int32_t Capacity() const { return Count(); }
    virtual void SetCapacity(int32_t) {}

    // Negative, 0 or positive.
    virtual int32_t CompareStrings(std::u16string_view a, std::u16string_view b) const;

    // ---- Names and values ("name=value") ----
    // The text before the first separator; "" when there is none.
    std::u16string Names(int32_t index) const;
    // The value of the first item whose name compares equal; "" when none.
    std::u16string Values(std::u16string_view name) const;
    // A non-empty value replaces the first such item (or adds one); an empty
    // value deletes it.
    void SetValue(std::u16string_view name, std::u16string_view value);
    // The text after the first separator; "" when there is none or index is -1.
    std::u16string ValueFromIndex(int32_t index) const;
    // Index -1 adds an item; an empty value deletes the item.
    void SetValueFromIndex(int32_t index, std::u16string_view value);
    // First item whose name compares equal, or -1.
    int32_t IndexOfName(std::u16string_view name) const;
    char16_t NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char16_t c) { nameValueSeparator_ = c; }

    // ---- Text ----
    std::u16string Text() const;
    // Virtual, so that a list that adds its lines its own way does so however
    // it is reached; the Load calls hand the text they read to it.
    virtual void SetText(std::u16string_view text);
    const std::u16string& LineBreak() const { return lineBreak_; }
    void SetLineBreak(std::u16string lineBreak) { lineBreak_ = std::move(lineBreak); }
    std::u16string CommaText() const;
    void SetCommaText(std::u16string_view text);
    std::u16string DelimitedText() const;
    void SetDelimitedText(std::u16string_view text);
    char16_t Delimiter() const { return delimiter_; }
    void SetDelimiter(char16_t c) { delimiter_ = c; }
    char16_t QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char16_t c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool strict) { strictDelimiter_ = strict; }

    // ---- Files and streams ----
    void LoadFromFile(const std::u16string& fileName);
    void LoadFromFile(const std::u16string& fileName, TEncodingKind encoding,
                      uint32_t codePage = 0);
    void LoadFromStream(TStream& stream);
    void LoadFromStream(TStream& stream, TEncodingKind encoding, uint32_t codePage = 0);
    void SaveToFile(const std::u16string& fileName) const;
    void SaveToFile(const std::u16string& fileName, TEncodingKind encoding,
                    uint32_t codePage = 0) const;
    void SaveToStream(TStream& stream) const;
    void SaveToStream(TStream& stream, TEncodingKind encoding, uint32_t codePage = 0) const;
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool write) { writeBOM_ = write; }
    // The encoding of the last load (encAnsi with code page 0 before any).
    TEncodingKind Encoding() const { return encoding_; }
    uint32_t EncodingCodePage() const { return encodingCodePage_; }

protected:
    TStrings() = default;

    // The slot of an item (index-checked).
    virtual intptr_t GetData(int32_t index, bool& isNumber) const = 0;
    virtual void PutData(int32_t index, intptr_t data, bool isNumber) = 0;
    // Inserts the item at index (0..Count()).
    virtual void InsertItem(int32_t index, TStringItem item) = 0;
    // Adds one item where it belongs; by default at the end.
    virtual int32_t AddItem(TStringItem item);
    // Adds several items; by default one by one.
    virtual void AddItems(std::vector<TStringItem>&& items);
    // Called as the update count leaves and returns to 0.
    virtual void SetUpdateState(bool updating);
    // Copies the text settings of source.
    void AssignTextSettings(const TStrings& source);

    // Raises EListError with the message, "%d" filled with data.
    [[noreturn]] static void Error(const char16_t* message, int64_t data);
    [[noreturn]] static void IndexError(int32_t index);

private:
    std::vector<TStringItem> SnapshotItems() const;
    std::u16string Delimited(char16_t delimiter, char16_t quote) const;
    void SetDelimited(std::u16string_view text, char16_t delimiter, char16_t quote);
    void LoadBytes(std::string_view bytes, bool detect, TEncodingKind encoding,
                   uint32_t codePage);

    std::u16string lineBreak_ = u"\r\n";
    char16_t delimiter_ = u',';
    char16_t quoteChar_ = u'"';
    char16_t nameValueSeparator_ = u'=';
    bool strictDelimiter_ = false;
    bool writeBOM_ = true;
    TEncodingKind encoding_ = encAnsi;
    uint32_t encodingCodePage_ = 0;
    int32_t updateCount_ = 0;
};

// Compare of CustomSort: negative, 0 or positive for the items at index1 and
// index2. A plain function int32_t(TStringList&, int32_t, int32_t) converts.
using TStringListSortCompare = std::function<int32_t(TStringList& list, int32_t index1,
                                                     int32_t index2)>;

class TStringList : public TStrings {
public:
    explicit TStringList(bool ownsObjects = false);
    ~TStringList() override;

    int32_t Count() const final { return static_cast<int32_t>(items_.size()); }
    const std::u16string& Get(int32_t index) const final {
        if (static_cast<uint32_t>(index) >= items_.size()) IndexError(index);
        return items_[static_cast<size_t>(index)].String;
    }
    void Put(int32_t index, const std::u16string& s) final;
    void Delete(int32_t index) final;
    void Clear() final;
    void Exchange(int32_t index1, int32_t index2) final;
    void Move(int32_t curIndex, int32_t newIndex) final;
    int32_t IndexOf(std::u16string_view s) const final;
    // From another TStringList also takes Sorted, Duplicates, CaseSensitive,
    // UseLocale and Locale (not OwnsObjects).
    void Assign(const TStrings& source) override;
    int32_t Capacity() const final { return static_cast<int32_t>(items_.capacity()); }
    // Below Count(): EListError "List capacity out of bounds (%d)".
    void SetCapacity(int32_t capacity) final;
    int32_t CompareStrings(std::u16string_view a, std::u16string_view b) const override;

    // Binary search of a sorted list: true and the index of the first equal
    // item, or false and the index where s would be inserted.
    bool Find(std::u16string_view s, int32_t& index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    bool UseLocale() const { return useLocale_; }
    void SetUseLocale(bool useLocale);
    LCID Locale() const { return locale_; }
    void SetLocale(LCID locale);
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

protected:
    intptr_t GetData(int32_t index, bool& isNumber) const final;
    void PutData(int32_t index, intptr_t data, bool isNumber) final;
    void InsertItem(int32_t index, TStringItem item) final;
    int32_t AddItem(TStringItem item) final;
    void AddItems(std::vector<TStringItem>&& items) final;

private:
    void CheckIndex(int32_t index) const {
        if (static_cast<uint32_t>(index) >= items_.size()) IndexError(index);
    }
    void CheckNotSorted() const;
    // Deletes the item's object when the list owns it.
    void Release(TStringItem& item) noexcept;
    // Sorts by CompareStrings whatever Sorted says.
    void SortItems(std::vector<TStringItem>& items) const;
    void Resort();

    std::vector<TStringItem> items_;
    LCID locale_;
    TDuplicates duplicates_ = dupIgnore;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool useLocale_ = true;
    bool ownsObjects_ = false;
};

}  // namespace cv
