/*
 * Holds one loaded list per tool and kind in a fixed slot table, and runs loads, look-ups and
 * traversals against it. A load reads and decodes the file and counts its lines. It then feeds
 * each line to TListBuilder, which fills a fresh TLemmatiserList. Only a finished list with
 * entries is stored in the slot, under a shared_ptr, and TLoadGuard keeps the slot's flags and
 * report right however the load ends. Look-ups upper-case the word into shared scratch strings and
 * find it in the list's key map, which points into the words or lemmas. Traversals copy the slot's
 * shared_ptr first, so they keep the list they began with.
 */
#include "suite/lemmatiser/CV7CorvaneLemmatiser.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CodePages.h"
#include "runtime/files/file_utils_textfiles.h"
#include "runtime/identity/my_types_mini.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/lemma_list_texts.h"
#include "runtime/strings/WinGenOk.h"

namespace cv {
namespace {

// One lemma, with its headword and forms as first written. A stored lemma always has at least one
// form, because AddLemmaLine drops a new lemma that got none.
struct TLemma {
    std::u16string headword;
    std::vector<std::u16string> forms;
};

// Where an upper-cased word is listed: the index into words or lemmas, and
// for lemmas whether it is a form (else the headword).
struct TListedAt {
    // For stop and match lists the index is into words; for lemma and relation lists it is into
    // lemmas.
    int32_t index = 0;
    bool is_form = false;
};

// Built once by TListBuilder, then stored as shared_ptr to const, so it is only read afterwards.
struct TLemmatiserList {
    LCID locale = 0;
    // Derived from locale by the builder. The 8-bit look-up uses it to decode the word before
    // searching.
    UINT code_page = CP_ACP;
    // Stop words and match patterns in file order; deques keep each text
    // where it is, so the pointers handed out stay valid.
    std::deque<std::u16string> words;
    std::deque<TLemma> lemmas;
    // Sum of forms over all lemmas. TraverseLemmasDoing uses it as its total.
    int32_t form_count = 0;
    // Headwords and forms share this one map, so any upper-cased word can belong to only one
    // lemma.
    std::unordered_map<std::u16string, TListedAt> keys;  // plain words only
    // Patterns are inserted without upper-casing, so "#ab" and "#AB" are both kept.
    std::unordered_set<std::u16string> patterns;         // wildcard match patterns, as written
};

// State of one tool's list of one kind. loading and cancel_requested are true only while LoadedOne
// runs for this slot.
struct TSlot {
    std::shared_ptr<const TLemmatiserList> list;
    TLemmatiserLoadReport report;
    // Makes a second LoadedOne for the same slot, for instance from a load callback, answer
    // llr_busy.
    bool loading = false;
    bool cancel_requested = false;
};

// Indexed as [tool][kind], with the kind taken from the option byte with its top bit cleared.
TSlot g_slots[kToolCount][kLemmaMatchStopOptionCount];

// Look-up scratch: the word decoded from 8-bit text, and its key.
std::u16string g_decoded;
// Each look-up overwrites these, so once grown they need no further allocation; no pointer into
// them is handed out.
std::u16string g_key;

// Clears the top bit of the option byte: 130 & 0x7F = 2.
uint8_t KindOf(uint8_t option) { return option & 0x7F; }

// Every public entry point goes through this, so any out-of-range tool or kind yields nullptr and
// is refused.
TSlot* SlotOf(uint8_t tool, uint8_t option) {
    const uint8_t kind = KindOf(option);
    if (tool >= kToolCount || kind >= kLemmaMatchStopOptionCount) return nullptr;
    return &g_slots[tool][kind];
}

// Lemma and relation lists share the "headword -> forms" format and the lemmas storage.
bool IsLemmaKind(uint8_t kind) { return kind == as_lemma || kind == as_relation; }

// Copies the word into key and upper-cases it in place with the list's locale, so "Went" and
// "WENT" give the same key.
void MakeKey(std::u16string_view word, LCID locale, std::u16string& key) {
    key.assign(word);
    CharUpperBuffW(key.data(), static_cast<uint32_t>(key.size()), locale);
}

// "*ing", "re*" and "#x" are patterns; "a*b" is a plain word.
bool IsWildcardPattern(std::u16string_view p) {
    return p.starts_with(u'#') || p.starts_with(u'*') || p.ends_with(u'*');
}

// The line starting at pos, which moves past its line break (CR, LF or
// CR LF). False at the end of the text.
bool NextLine(std::u16string_view text, size_t& pos, std::u16string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == u'\r') ++pos;
    // Skips the LF of a CR LF pair, or a lone LF. A LF after a lone CR-ended line is left, so
    // "a\r\n\nb" gives the lines "a", "" and "b".
    if (pos < text.size() && text[pos] == u'\n' && (pos == end || text[end] == u'\r')) ++pos;
    return true;
}

// Refuses text whose decoding replaced characters. 8-bit decoding is accepted only when every byte
// is below 0x80, that is plain ASCII. Any decoded zero character is also refused.
bool AcceptedText(const TTextDecoding& decoding, const std::vector<uint8_t>& bytes,
                  std::u16string_view text) {
    if (decoding.replaced) return false;
    if (decoding.encoding == te_8_bit) {
        for (uint8_t b : bytes)
            if (b >= 0x80) return false;
    }
    return text.find(u'\0') == std::u16string_view::npos;
}

// Builds one list from the lines of its file.
class TListBuilder {
public:
    TListBuilder(uint8_t kind, LCID locale, TLemmatiserLoadReport& report)
        : kind_(kind), report_(report), list_(std::make_shared<TLemmatiserList>()) {
        list_->locale = locale;
        list_->code_page = static_cast<UINT>(LCIDToCodePage(locale));
    }

    // Trims first, so an indented "//" line is still a comment.
    void AddLine(std::u16string_view raw) {
        const std::u16string line = Trim(raw);
        if (line.empty() || line.starts_with(u"//")) return;
        if (IsLemmaKind(kind_))
            AddLemmaLine(line);
        else
            AddWord(line);
    }

    // entries is read before list_ is moved out. After the move the builder holds no list and
    // cannot be used again.
    std::shared_ptr<TLemmatiserList> Finish() {
        report_.entries = static_cast<int32_t>(IsLemmaKind(kind_) ? list_->lemmas.size()
                                                                  : list_->words.size());
        report_.forms = list_->form_count;
        return std::move(list_);
    }

private:
    static bool TooLong(std::u16string_view w) { return w.size() > kMaxLemmatiserWordLength; }

    // The index is taken before the push, so the key points at the word about to be appended. A
    // duplicate pushes nothing, which keeps key indexes and word positions in step.
    void AddWord(const std::u16string& word) {
        if (TooLong(word)) {
            ++report_.skipped;
            return;
        }
        const auto index = static_cast<int32_t>(list_->words.size());
        bool added;
        // Only match lists set patterns aside; in a stop list "*x" is keyed as a plain word.
        // Patterns still go into words, so traversal lists them in file order.
        if (kind_ == as_match && IsWildcardPattern(word)) {
            added = list_->patterns.insert(word).second;
        } else {
            MakeKey(word, list_->locale, key_);
            added = list_->keys.try_emplace(key_, TListedAt{index, false}).second;
        }
        if (added)
            list_->words.push_back(word);
        else
            ++report_.duplicates;
    }

    // For example, "go -> went, gone,, going" gives headword "go" and forms "went", "gone" and
    // "going". The empty piece is dropped without being counted.
    void AddLemmaLine(std::u16string_view line) {
        const size_t arrow = line.find(u"->");
        if (arrow == std::u16string_view::npos ||
            line.find(u"->", arrow + 2) != std::u16string_view::npos) {
            ++report_.skipped;
            return;
        }
        const std::u16string headword = Trim(line.substr(0, arrow));
        if (headword.empty() || TooLong(headword)) {
            ++report_.skipped;
            return;
        }
        MakeKey(headword, list_->locale, key_);
        int32_t lemma;
        bool is_new = false;
        // A headword seen before as a headword merges into that lemma. One seen as a form skips
        // the whole line.
        if (auto it = list_->keys.find(key_); it != list_->keys.end()) {
            if (it->second.is_form) {
                ++report_.skipped;
                return;
            }
            lemma = it->second.index;
            ++report_.merged_headwords;
        } else {
            lemma = static_cast<int32_t>(list_->lemmas.size());
            list_->lemmas.push_back(TLemma{headword, {}});
            list_->keys.emplace(key_, TListedAt{lemma, false});
            is_new = true;
        }
        // Copied because each AddForm call overwrites key_ with the form's key.
        const std::u16string headword_key = key_;
        // A deque reference stays valid here because AddForm only adds keys and forms, never
        // lemmas.
        TLemma& entry = list_->lemmas[static_cast<size_t>(lemma)];
        std::u16string_view rest = line.substr(arrow + 2);
        // Splits on every comma and always handles the last piece, so "go -> went" runs one pass
        // and "go ->" passes one empty form.
        while (true) {
            const size_t comma = rest.find(u',');
            AddForm(Trim(rest.substr(0, comma)), lemma, entry);
            if (comma == std::u16string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // Only a lemma this line created is removed. Being last, pop_back plus erasing its key
        // undoes it wholly. A merged headword that adds nothing keeps its earlier forms.
        if (is_new && entry.forms.empty()) {
            list_->keys.erase(headword_key);
            list_->lemmas.pop_back();
            ++report_.skipped;
        }
    }

    // try_emplace fails for any word already keyed, including this line's own headword. So in "go
    // -> go, went", "go" counts as a duplicate.
    void AddForm(const std::u16string& form, int32_t lemma, TLemma& entry) {
        if (form.empty()) return;
        if (TooLong(form)) {
            ++report_.skipped;
            return;
        }
        MakeKey(form, list_->locale, key_);
        if (!list_->keys.try_emplace(key_, TListedAt{lemma, true}).second) {
            ++report_.duplicates;
            return;
        }
        entry.forms.push_back(form);
        ++list_->form_count;
    }

    uint8_t kind_;
    TLemmatiserLoadReport& report_;
    std::shared_ptr<TLemmatiserList> list_;
    std::u16string key_;
};

// Clears the slot's loading state and files the report however the load ends.
class TLoadGuard {
public:
    // Drops the old list as the load starts, so a failed load leaves none. The result is preset so
    // that an exception leaves llr_cancelled.
    TLoadGuard(TSlot& slot, TLemmatiserLoadReport& report) : slot_(slot), report_(report) {
        slot_.list.reset();
        slot_.loading = true;
        slot_.cancel_requested = false;
        report_.result = llr_cancelled;  // kept when a callback raises
    }
    // Runs on normal return and on exceptions alike, copying the final report into the slot.
    ~TLoadGuard() {
        slot_.loading = false;
        slot_.cancel_requested = false;
        slot_.report = report_;
    }
    TLoadGuard(const TLoadGuard&) = delete;
    TLoadGuard& operator=(const TLoadGuard&) = delete;

private:
    TSlot& slot_;
    TLemmatiserLoadReport& report_;
};

bool StopRequested(const TSlot& slot) {
    // A non-zero panic_mode stops loads of every slot, not just one.
    return slot.cancel_requested || panic_mode != panic_no_panic;
}

// Reports progress (or yields) and answers whether the load is to stop.
bool ProgressStops(const TSlot& slot, const TLemmatiserLineEvent& on_line, int32_t line) {
    // With no line callback, the loader yields instead, so the caller can still call CancelOne
    // during the load.
    if (on_line)
        on_line(line);
    else
        MyYieldProcess();
    return StopRequested(slot);
}

TLemmatiserLoadResult LoadInto(TSlot& slot, uint8_t kind, const char16_t* file_name,
                               const TLemmatiserNLinesEvent& on_n_lines,
                               const TLemmatiserLineEvent& on_line, LCID locale,
                               TLemmatiserLoadReport& report) {
    // A null pointer or an empty string is refused before any file access.
    if (!file_name || !*file_name) return llr_no_file_name;
    std::u16string text;
    std::vector<uint8_t> bytes;
    TTextDecoding decoding;
    try {
        // Only std::exception is caught; the system code page is the fallback for undeclared 8-bit
        // text.
        decoding = ReadUndeclaredTextFile(file_name, text, bytes, CP_ACP);
    } catch (const std::exception&) {
        return llr_cannot_read;
    }
    // Checked before the encoding, so a file holding only a mark reports llr_empty_file.
    if (text.empty()) return llr_empty_file;
    if (!AcceptedText(decoding, bytes, text)) return llr_unreadable_encoding;
    // The raw bytes are needed only by AcceptedText, so swapping with an empty vector frees them
    // before parsing.
    std::vector<uint8_t>().swap(bytes);

    const std::u16string_view all = text;
    std::u16string_view line;
    // The first pass only counts lines, so on_n_lines gets the total before any line is parsed.
    size_t pos = 0;
    while (NextLine(all, pos, line)) ++report.lines;

    if (on_n_lines) on_n_lines(report.lines, file_name);
    // A cancel issued from on_n_lines stops the load before parsing starts.
    if (StopRequested(slot)) return llr_cancelled;

    TListBuilder builder(kind, locale, report);
    pos = 0;
    while (NextLine(all, pos, line)) {
        builder.AddLine(line);
        ++report.lines_read;
        // With 512 lines, progress fires at 256. At 512 the loop skips it because lines_read is
        // not below lines, so the final call below reports 512 only once.
        if (report.lines_read % kLemmatiserStep == 0 && report.lines_read < report.lines &&
            ProgressStops(slot, on_line, report.lines_read))
            return llr_cancelled;
    }
    if (ProgressStops(slot, on_line, report.lines_read)) return llr_cancelled;

    std::shared_ptr<TLemmatiserList> list = builder.Finish();
    // The built list is dropped, and the slot stays empty since the guard reset it.
    if (report.entries == 0) return llr_no_entries;
    // The slot gets a list only here, after every line was parsed without a stop.
    slot.list = std::move(list);
    return llr_loaded;
}

const char16_t* FindIn(const TLemmatiserList& list, uint8_t kind, std::u16string_view word) {
    // A word that is too long cannot be listed, so it is rejected before any upper-casing.
    // Patterns are never keys, so they are never found.
    if (word.empty() || word.size() > kMaxLemmatiserWordLength) return nullptr;
    MakeKey(word, list.locale, g_key);
    const auto it = list.keys.find(g_key);
    if (it == list.keys.end()) return nullptr;
    const auto index = static_cast<size_t>(it->second.index);
    // For lemma kinds, a form and its headword both lead to the headword's text.
    return IsLemmaKind(kind) ? list.lemmas[index].headword.c_str() : list.words[index].c_str();
}

// The list to traverse, held for the whole traversal.
std::shared_ptr<const TLemmatiserList> ListToTraverse(uint8_t tool, uint8_t kind, bool has_callback) {
    // Returns a copy of the shared_ptr, which keeps the list alive even if the slot is reloaded or
    // unloaded during callbacks.
    const TSlot* slot = SlotOf(tool, kind);
    if (!slot || !has_callback) return nullptr;
    return slot->list;
}

// Yields every kLemmatiserStep entries; false when the traversal is to stop.
bool TraversalGoesOn(int32_t done) {
    // Yields when done is 0, 256, 512 and so on, that is before entries 1, 257 and 513.
    if (done % kLemmatiserStep == 0) MyYieldProcess();
    return panic_mode == panic_no_panic;
}

// total is taken once from the held list, so it matches the calls made unless panic_mode stops the
// loop early.
int32_t TraverseWords(uint8_t tool, uint8_t kind, const TLemmatiserWordEvent& callback) {
    const auto list = ListToTraverse(tool, kind, static_cast<bool>(callback));
    if (!list) return 0;
    const auto total = static_cast<int32_t>(list->words.size());
    int32_t done = 0;
    for (const std::u16string& word : list->words) {
        // Checked before each entry, so the answer equals the number of callbacks made.
        if (!TraversalGoesOn(done)) break;
        ++done;
        callback(word.c_str(), true, false, done, total);
    }
    return done;
}

}  // namespace

int16_t LoadedOne(uint8_t tool, const char16_t* file_name, uint8_t option,
                  const TLemmatiserNLinesEvent& on_n_lines, const TLemmatiserLineEvent& on_line,
                  LCID locale, uint32_t /*reserved1*/, uint32_t /*reserved2*/) {
    TSlot* slot = SlotOf(tool, option);
    // A bad tool or kind has no slot, so no report is changed.
    if (!slot) return 0;
    // Returns before the guard is built, so the running load's list and flags stay as they are;
    // only the stored result becomes llr_busy.
    if (slot->loading) {
        slot->report.result = llr_busy;
        return 0;
    }
    TLemmatiserLoadReport report;
    TLoadGuard guard(*slot, report);
    // If LoadInto raises, this assignment is skipped and the guard files llr_cancelled.
    report.result = LoadInto(*slot, KindOf(option), file_name, on_n_lines, on_line, locale, report);
    return report.result == llr_loaded ? -1 : 0;
}

void CancelOne(uint8_t tool, uint8_t option) {
    // The request is ignored unless a load is running, so it cannot affect a later load.
    if (TSlot* slot = SlotOf(tool, option); slot && slot->loading) slot->cancel_requested = true;
}

const char16_t* FoundInTheList(uint8_t tool, std::u16string_view word, uint8_t option) {
    const TSlot* slot = SlotOf(tool, option);
    if (!slot || !slot->list) return nullptr;
    return FindIn(*slot->list, KindOf(option), word);
}

const char16_t* FoundInTheList(uint8_t tool, const void* word, uint8_t IsUnicode, uint8_t option) {
    const TSlot* slot = SlotOf(tool, option);
    if (!slot || !slot->list || !word) return nullptr;
    const TLemmatiserList& list = *slot->list;
    if (IsUnicode) return FindIn(list, KindOf(option), static_cast<const char16_t*>(word));
    const char* bytes = static_cast<const char*>(word);
    const size_t length = std::strlen(bytes);
    // Allows up to four bytes per unit of the longest word, that is 1020 bytes.
    if (length == 0 || length > 4 * static_cast<size_t>(kMaxLemmatiserWordLength)) return nullptr;
    // No page gives more UTF-16 units than it has bytes.
    g_decoded.resize(length);
    const int32_t units = MultiByteToWideChar(list.code_page, 0, bytes, static_cast<int32_t>(length),
                                              g_decoded.data(), static_cast<int32_t>(length));
    // If decoding fails, MultiByteToWideChar returns 0. The empty view then makes FindIn answer
    // nullptr.
    return FindIn(list, KindOf(option), std::u16string_view(g_decoded.data(), static_cast<size_t>(units)));
}

int32_t TraverseLemmasDoing(uint8_t tool, const TLemmatiserLemmaEvent& callback) {
    const auto list = ListToTraverse(tool, as_lemma, static_cast<bool>(callback));
    if (!list) return 0;
    // position runs over forms, not lemmas, so total is the form count.
    const int32_t total = list->form_count;
    int32_t done = 0;
    for (const TLemma& lemma : list->lemmas) {
        for (const std::u16string& form : lemma.forms) {
            // Returns from inside both loops, so a stop ends the whole traversal at once.
            if (!TraversalGoesOn(done)) return done;
            ++done;
            callback(TLemmaFormAndHeadword{form.c_str(), lemma.headword.c_str()}, true, false, done,
                     total);
        }
    }
    return done;
}

int32_t TraverseMatchesDoing(uint8_t tool, const TLemmatiserWordEvent& callback) {
    return TraverseWords(tool, as_match, callback);
}

int32_t TraverseStopsDoing(uint8_t tool, const TLemmatiserWordEvent& callback) {
    return TraverseWords(tool, as_stop, callback);
}

bool IsLoadedOne(uint8_t tool, uint8_t option) {
    const TSlot* slot = SlotOf(tool, option);
    return slot && slot->list;
}

TLemmatiserLoadReport LemmatiserLoadReport(uint8_t tool, uint8_t option) {
    const TSlot* slot = SlotOf(tool, option);
    if (!slot) return TLemmatiserLoadReport{llr_bad_arguments};
    return slot->report;
}

void UnloadOne(uint8_t tool, uint8_t option) {
    if (TSlot* slot = SlotOf(tool, option)) {
        // Dropping the slot's pointer leaves any traversal holding its own copy unaffected. A
        // running load is asked to stop, so it will not store a list afterwards.
        slot->list.reset();
        if (slot->loading) slot->cancel_requested = true;
    }
}

void CV7CorvaneLemmatiser_initialization() {
    for (auto& tool : g_slots)
        for (TSlot& slot : tool) {
            slot.list.reset();
            slot.report = TLemmatiserLoadReport{};
            // A running load is not reset here; it is asked to stop and clears its flags itself
            // through its guard.
            if (slot.loading) slot.cancel_requested = true;
        }
    // Swapping with empty strings releases the scratch memory, which clear() would keep.
    std::u16string().swap(g_decoded);
    std::u16string().swap(g_key);
}

void CV7CorvaneLemmatiser_finalization() { CV7CorvaneLemmatiser_initialization(); }

}  // namespace cv
