// Lists of parsed search words: the search words of a search, its context
// words, its exclusion words and its tag-context words. All four share one
// storage (TSWList of TSWHolder) and one way of adding typed texts: split
// (at slashes when asked), parse each part (parts taken LAST to first), keep
// one record per exact typed text.
//
// Stream form: int32 count, then per record one stored string (WriteAString)
// "typed<TAB>hits<TAB>language"; the numbers are read after the last two tabs,
// so a typed text may hold tabs. Text-file form: UTF-16 LE with a byte-order
// mark, one typed text per CR LF line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Lists.h"
#include "platform/vcl/Objects.h"
#include "platform/vcl/StringLists.h"
#include "runtime/lists/Useful_Classes.h"
#include "runtime/records/text_settings_records.h"
#include "runtime/search/search_parsing.h"

namespace cv {

// The search engine that a search-word list keeps for a file-based context
// word; it lives in the engine's own unit.
class TSearchAndDoEngine;

class TSWHolder : public TObject {
public:
    explicit TSWHolder(const TSearch_word_format_rec& rec) : data(rec) {}
    TSearch_word_format_rec data;
};

// Owns its holders: Clear frees every holder, packs, then clears.
class TSWList : public TList {
public:
    TSWList() = default;
    ~TSWList() override;
    void Clear() override;
    TSWHolder* Holder(int32_t index) const { return static_cast<TSWHolder*>(Get(index)); }
};

using TIntegerDynArray = std::vector<int32_t>;

class TBaseSearchItems : public TObject {
public:
    TBaseSearchItems();
    TBaseSearchItems(const TIgnore_tag_type& tags, uint32_t lcid, bool splitting);
    ~TBaseSearchItems() override;
    TBaseSearchItems(const TBaseSearchItems&) = delete;
    TBaseSearchItems& operator=(const TBaseSearchItems&) = delete;

    // ---- adding: one index per part whose search text is not empty ----
    void AddedSearchWords(const std::u16string& typed, TIntegerDynArray& indices);
    // The same, then Langnum / auto_lemma_added / n_to_find of every returned
    // record (words already held included). One name per field, so that no
    // argument type can pick the wrong one.
    void AddedSearchWordsWithLanguage(const std::u16string& typed, int16_t language,
                                      TIntegerDynArray& indices);
    void AddedSearchWordsAutoAdded(const std::u16string& typed, bool auto_added, TIntegerDynArray& indices);
    void AddedSearchWordsToFind(const std::u16string& typed, int32_t n_to_find, TIntegerDynArray& indices);
    // Appends a copy unconditionally; answers its index.
    int32_t AddOneSW(const TSearch_word_format_rec& rec);
    // IndexOf(rec) when held, else AddOneSW(rec).
    int32_t EnsureContains(const TSearch_word_format_rec& rec);
    // Adds with auto_lemma_added = auto_added; the records it appended move to
    // the top of the list in the order of the returned indices. indices are
    // the final positions of every returned word.
    void InsertSearchWordsAtTop(const std::u16string& typed, bool auto_added,
                                TIntegerDynArray& indices);

    // ---- finding ----
    // First index whose typed_in_text equals typed exactly; -1 when none.
    // Yields to the host once per look-up.
    int32_t TypeInIndexOf(const std::u16string& typed);
    // TypeInIndexOf(rec.typed_in_text), -1 when that record's Langnum differs.
    int32_t IndexOf(const TSearch_word_format_rec& rec);
    int32_t Count() const { return fSearchWordList->Count(); }

    // ---- record access; guarded ones ignore a bad index ----
    // The stored record itself (nullptr for a bad index).
    TSearch_word_format_rec* GetPtr(int32_t i);
    void GetSWR(int32_t i, TSearch_word_format_rec& rec) const;
    void PutSWR(int32_t i, const TSearch_word_format_rec& rec);
    TMySearchFlags GetAFlag(int32_t i) const;
    void SetAFlag(int32_t i, TMySearchFlags flags);
    int32_t GetHitsFound(int32_t i) const;
    // Stops at INT32_MAX.
    void IncrementHits(int32_t i);
    int16_t GetLanguage(int32_t i) const;
    int32_t GetNToFind(int32_t i) const;
    bool GetSearchFound(int32_t i) const;
    void SetSearchFound(int32_t i, bool b);
    int32_t GetSpacesInSW(int32_t i) const;
    bool GetAutoLemmaAdded(int32_t i) const;
    // Unguarded: a bad index raises EListError.
    void SetHitsFound(int32_t i, int32_t n);
    void SetNToFind(int32_t i, int32_t n);
    void SetLanguage(int32_t i, int16_t lang);
    void SetAutoLemmaAdded(int32_t i, bool b);
    void ClearOne(int32_t i);
    // Moves record i to index 0 when 0 < i < Count.
    void MoveToTop(int32_t i);

    // ---- whole list ----
    void Clear();
    void ClearHits();
    void SetHits(const TIntegerDynArray& hits);
    // Held to the 32-bit range.
    int32_t TotalHits() const;
    std::vector<TSearch_word_format_rec> CopyOfArrayOFSWItems(const TIntegerDynArray& indices) const;
    // The typed texts joined by "/"; with limit, the first 10 and " etc." when
    // there are more.
    std::u16string AllTypedSearchWordsAsOne(bool limit) const;
    std::unique_ptr<TStringList> TypedInWordsAsStringlist() const;
    std::unique_ptr<TStringList> TypeInParts(const std::u16string& typed) const;
    // The number of entries of TypeInParts(AllTypedSearchWordsAsOne(false)),
    // counted without making either; yields once per unit of the joined
    // texts. A stop ends the count early, and short.
    int32_t SearchesPlannedCount() const;
    TSimpleSearchlist& ComputePlainSearchWords();

    // The stream form. Reading adds to the list; any error gives false and
    // keeps what was read.
    bool ReadFromStream(TStream& stream);
    bool SaveToStream(TStream& stream) const;
    // The text-file form. File errors reach the caller; so does a file read
    // as 8-bit text that holds a NUL byte (EReadError naming it). A load
    // replaces the list only when it ends: an error leaves the list as it
    // was, and so does a stop (panic_mode at panic_stop_asap or above, looked
    // at before each line and after the last), which answers false.
    bool SaveToFile(const std::u16string& file_name) const;
    bool LoadFromFile(const std::u16string& file_name, int32_t n_to_find);

    int32_t fCurrentSearch = 0;
    uint32_t fLCID = 0;
    bool fSplitting_at_slashes = false;
    bool fFormatPreChecked = false;
    bool fFrom_a_file = false;
    int32_t process_one_specific_SW_number = -1;
    TIgnore_tag_type ignore_tags;

protected:
    virtual void fAddedSearchWordsIndices(const std::u16string& typed, TIntegerDynArray& indices);
    TSWHolder* HolderOrNull(int32_t i) const;
    // The record at i; raises EListError for a bad index.
    TSearch_word_format_rec& At(int32_t i);

    std::unique_ptr<TSimpleSearchlist> fPlainSWS;
    std::unique_ptr<TSWList> fSearchWordList;

private:
    // typed_in_text -> its first index; rebuilt after any change other than
    // appending (and after GetPtr, whose caller may change the text).
    std::unordered_map<std::u16string, int32_t> typed_index_;
    bool typed_index_stale_ = false;
    void Appended(int32_t index);
};

class TContextWordItems : public TBaseSearchItems {
public:
    using TBaseSearchItems::TBaseSearchItems;
    int32_t sought_context_word_pos = 0;
    bool require_one_context_word_position = false;
    bool require_all_context_words = false;
};

class TExclusionWordItems : public TBaseSearchItems {
public:
    using TBaseSearchItems::TBaseSearchItems;
};

class TTagContextWordItems : public TBaseSearchItems {
public:
    using TBaseSearchItems::TBaseSearchItems;
};

class TSearchWordItems : public TBaseSearchItems {
public:
    using TBaseSearchItems::TBaseSearchItems;
    ~TSearchWordItems() override;

    // has_file_based_context_word of record i (false when i >= Count); when
    // true, HasAnyContextWords is set too.
    bool GetHasContextWord(int32_t i);
    // The context-word list made when word 0 first had a file-based context
    // word; nullptr until then.
    TContextWordItems* TempContextWords() const { return ftempCWItems.get(); }
    // The engine (8-bit buffers, the list's locale) made together with the
    // temporary context-word list; nullptr until then.
    TSearchAndDoEngine* TempEngine() const { return ftempEngine.get(); }

    int32_t ColunaPraProcura = 0;
    bool HasAnyContextWords = false;

protected:
    // Refuses a typed text already held whole; otherwise adds as the base does.
    void fAddedSearchWordsIndices(const std::u16string& typed, TIntegerDynArray& indices) override;

private:
    struct TEngineDeleter {
        void operator()(TSearchAndDoEngine* engine) const;
    };
    std::unique_ptr<TSearchAndDoEngine, TEngineDeleter> ftempEngine;
    std::unique_ptr<TContextWordItems> ftempCWItems;
};

}  // namespace cv
