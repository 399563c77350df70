// Reading an index back (types into the trees, statistics and markup) and
// querying it: words, type numbers, token chains, phrase contexts, export.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <numeric>

#include "corpus/input/corv_minimal_progress.h"
#include "corpus/results/stats_unit.h"
#include "corpus/results/work_derived.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/StringLists.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CaseMapping.h"
#include "platform/win/CodePages.h"
#include "platform/win/Prompts.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/myKpSmall.h"
#include "suite/tokenpool/TOKENPOOL7_records.h"
#include "wordlists/analyses/MovingWindow.h"
#include "wordlists/index/IndexHandler.h"

namespace cv {

namespace {

bool IsAFile(const std::u16string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(ToPath(name), ec);
}

// The file carries an accepted head of the given list kind.
bool FileOfKind(const std::u16string& name, list_type kind) {
    TCVStored_File_rec rec;
    rec.filename = name;
    return IsACorvane32BitFile(rec) && rec.ListType == kind;
}

[[noreturn]] void FailedToRead(const std::u16string& name) {
    throw Exception(Format(u"Failed to read %s", {name}));
}

// Appends a number to the last line, a comma first when the line ends in a
// digit; a new line is started when the last one is longer than 200.
void AppendNumberToLines(std::vector<std::u16string>& lines, int64_t n) {
    // Only the length of the last line before appending is checked, so a line can end up longer
    // than 200 by one number's digits plus a comma. For example, a 199-unit line still takes the
    // next number.
    if (lines.empty() || lines.back().size() > 200) lines.emplace_back();
    std::u16string& line = lines.back();
    // A heading that ends in a space takes its first number without a comma. For example, "byte
    // positions: " followed by 12 and then 40 gives "byte positions: 12,40".
    if (!line.empty() && line.back() >= u'0' && line.back() <= u'9') line.push_back(u',');
    const std::string digits = std::to_string(n);
    line.append(digits.begin(), digits.end());
}

// The jump-to item of a token: texts counted from 0, and the byte position
// only when the index is known to hold byte offsets. A token naming no text
// gives none.
bool JumpOfToken(const TTokensFileRec& rec, bool positions, TKwickerJumpTo& jump) {
    // Text numbers in the token records start at 1, so 1 becomes jump text 0. A value of 0 or
    // below yields no jump.
    if (rec.file_number < 1) return false;
    jump.file_number = rec.file_number - 1;
    // Without byte offsets, the position is 0 and only the text is chosen. The stored position is
    // cut to 32 bits.
    jump.byte_position = positions ? static_cast<uint32_t>(rec.file_byte_position) : 0u;
    return true;
}

}  // namespace

// ---- TIndexTypeList ----

TIndexTypeList::TIndexTypeList(TIndexHandler* Handler) : pertenceA(Handler) {}

void TIndexTypeList::SetBase(const void* item, int32_t) {
    // Copies the record held by the holder; the second argument is not used.
    base_IndexTypeRec = static_cast<const TIndexTypeHolder*>(item)->data;
}

int32_t TIndexTypeList::Find(std::u16string_view Word) {
    // The position check needs sort_keys to run in step with the list, one key per holder in the
    // same order. After ReadFromStream or Clear, only an empty list passes, so every lookup fails
    // until BuildSortedWords refills both.
    if (!pertenceA || sort_keys.size() != static_cast<size_t>(Count())) return -1;
    // An 8-bit index holds the word as its code page gives it.
    std::u16string word(Word);
    // Sending the word to the index's code page and back gives it the form the 8-bit index stored.
    // Its collation key then matches the stored word's key.
    if (!pertenceA->IsUnicode()) word = AnsiToString(StringToAnsi(word, pertenceA->CodePage()), pertenceA->CodePage());
    const std::string key = pertenceA->CollationKey(word);
    size_t lo = 0, hi = sort_keys.size();
    // This is a lower-bound binary search over the collation keys. The result is a position in
    // this sorted list, not a type number.
    while (lo < hi) {
        MyYieldProcess();
        const size_t mid = lo + (hi - lo) / 2;
        if (sort_keys[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Words that the collation treats as equal share a key. The first of them in the sorted order
    // is returned.
    if (lo < sort_keys.size() && sort_keys[lo] == key) return static_cast<int32_t>(lo);
    return -1;
}

bool TIndexTypeList::SaveToStream(TStream& stream) {
    try {
        // The layout is: the count, one zero byte, then each raw record followed by a 4-byte zero.
        // ReadFromStream reads back exactly this layout.
        stream.WriteValue<int32_t>(Count());
        stream.WriteValue<uint8_t>(0);
        const uint32_t no_reference = 0;
        for (int32_t i = 0; i < Count(); ++i) {
            stream.WriteBuffer(&HolderAt(i)->data, sizeof(TIndexTypeStored));
            stream.WriteValue(no_reference);
        }
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

bool TIndexTypeList::ReadFromStream(TStream& stream) {
    Clear();
    sort_keys.clear();
    try {
        const auto count = stream.ReadValue<int32_t>();
        stream.ReadValue<uint8_t>();
        // Checks that the stream can hold count records of the stored size plus 4 bytes before
        // anything is allocated for them.
        if (!stream.CountFits(count, sizeof(TIndexTypeStored) + 4)) return false;
        for (int32_t i = 0; i < count; ++i) {
            auto holder = std::make_unique<TIndexTypeHolder>();
            stream.ReadBuffer(&holder->data, sizeof(TIndexTypeStored));
            stream.ReadValue<uint32_t>();  // a word reference of the writer: meaningless here
            Add(holder.release());
        }
        return true;
    } catch (const EStreamError&) {
        return false;
    }
}

// ---- reading the types ----

bool TTypeFileStream::ReadAllTypesShuffled(TIndexFileOpeningMode Mode, TTypeIndexTree* TypeTree,
                                           TTokenIndexTree* TokenTree) {
    try {
        fTypeEntries = 0;
        // A file with no types, or a missing tree, fails before either tree is cleared.
        const int32_t count = ReadNEntries();
        if (count < 1 || !TypeTree || !TokenTree) return false;
        TypeTree->Clear();
        TokenTree->fTotal_tokens = 0;
        if (GlobalProgress) GlobalProgress->ProgressLongMessage(u"reading index");
        TIndexHandler* handler = Controlador;
        // Without a handler, the threshold 1 keeps every type.
        const int32_t min_show = handler ? handler->IndexSettings.min_show_frequency : 1;
        // The records follow one another in type order: read in slot order.
        for (int32_t n = 0; n < count; ++n) {
            MyYieldProcess();
            std::unique_ptr<TIndexTypeRec> rec = ReadNewTypeRec(n);
            if (!rec) return false;
            // Progress is reported every 1024 records, rounded to the nearest percent. For
            // example, after 1024 of 3000 records: (102400 + 1500) / 3000 gives 34.
            if ((n + 1) % 1024 == 0 && GlobalProgress)
                GlobalProgress->OverallPercent(static_cast<int32_t>((int64_t{n + 1} * 100 + count / 2) / count));
            // The token total sums the frequency of every record, including records dropped below
            // for being under the show threshold.
            TokenTree->fTotal_tokens += rec->freq;
            // In a mode other than read-only, every record goes to the token tree whatever its
            // frequency. In read-only mode, only records at or above min_show_frequency reach the
            // type tree, and the rest are freed.
            if (Mode != ifom_read_only) {
                if (handler)
                    handler->least_frequent_entry_showing = std::min(handler->least_frequent_entry_showing, rec->freq);
                TokenTree->AddLoaded(std::move(rec));
            } else if (rec->freq >= min_show) {
                if (handler)
                    handler->least_frequent_entry_showing = std::min(handler->least_frequent_entry_showing, rec->freq);
                TypeTree->Add(std::move(rec));
            }
        }
        // Grid headings start right after the last type record, and the notes follow them. The two
        // must be read in this order from this position.
        fGridHeadingsStart = static_cast<int32_t>(Position());
        TokenTree->fFileReadData = nullptr;
        TypeTree->fTotal_tokens = TokenTree->fTotal_tokens;
        if (!fGridHeadings->ReadFromStream(*this)) return false;
        if (!fNotes->ReadFromStream(*this)) return false;
        if (GlobalProgress) GlobalProgress->ClearBarsOnly();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- opening ----

bool TIndexHandler::TestIndexFiles(TAcceptedFiles& found) {
    found = {};
    // A failure while checking the type file makes the whole test fail. Failures on the token or
    // statistics file are swallowed, and any flag not yet set keeps the false left by the reset.
    try {
        found.types = FileOfKind(TypeOrderFilename, lt_wordlist_index_list);
    } catch (const Exception&) {
        return false;
    }
    try {
        found.tokens = FileOfKind(TokenOrderFilename, lt_wordlist_index_list);
        found.stats = FileOfKind(StatsFilename, lt_statistics_list);
    } catch (const Exception&) {
    }
    return true;
}

void TIndexHandler::ReportOnlyOneOfTypeAndTokenFiles() {
    // Called when exactly one of the type and token files passes the head check.
    MessageBox(0, Format(u"%s or %s not found or faulty", {TypeOrderFilename, TokenOrderFilename}), u"Error",
               MB_OK | MB_ICONEXCLAMATION);
}

bool TIndexHandler::OpenExistingIndex(uint16_t TypeFileMode) {
    try {
        // The token file is opened read-write unless the index is read-only. The caller chooses
        // the type file's mode.
        const uint16_t token_mode = fIndexMode == ifom_read_only ? (fmOpenRead | fmShareDenyNone)
                                                                 : (fmOpenReadWrite | fmShareDenyNone);
        fTypeFileStream = std::make_unique<TTypeFileStream>(TypeOrderFilename, TypeFileMode, this);
        fTokenFileStream = std::make_unique<TTokenFileStream>(TokenOrderFilename, token_mode, this);
        // Any failure inside this try, including those raised by FailedToRead itself, reaches the
        // catch below. The catch clears fOk and throws again naming the token file. So this method
        // returns false only when ReadStatsAndMarkup does.
        const int32_t n = fTokenFileStream->ReadNEntries();
        // The records and the settings block must be there.
        if (n < 0 || TTokenFileStream::TokenFileSize(n) > fTokenFileStream->Size()) FailedToRead(TokenOrderFilename);
        fTokenFileStream->fTokenEntries = n;
        // Moves to the settings block that sits right after the n token records.
        fTokenFileStream->SetPosition(TTokenFileStream::TokenRecPosition(n));
        if (!ReadIndexSettings(*fTokenFileStream, fTokenFileStream->CheckSaveWidth(), IndexSettings))
            FailedToRead(TokenOrderFilename);
        // Clamped to the range [0, n], so TotalTokensInIndex = entries - breakpoint_tokens stays
        // within 0..n.
        IndexSettings.breakpoint_tokens = std::clamp(IndexSettings.breakpoint_tokens, 0, n);
        textsett_rec32& text = IndexSettings.spare_index_textsettings;
        // An empty language name means the index stored no text settings, so the buffer's settings
        // are used instead.
        if (text.language_info.nome[0] == 0) text = BufferTextSettings();
        // A limit of 0 or below is read as no limit.
        if (text.max_texts <= 0) text.max_texts = std::numeric_limits<int32_t>::max();
        if (fPai) fPai->SetTextSettings(text);
        // Lowered by ReadAllTypesShuffled to the smallest frequency it loads.
        least_frequent_entry_showing = std::numeric_limits<int32_t>::max();
        // A stored threshold of 0 is replaced by the one from the wordlist index settings.
        if (IndexSettings.min_show_frequency == 0) {
            wordlist_index_settings_rec buffer;
            GetWordlistIndexSettings(buffer);
            IndexSettings.min_show_frequency = buffer.min_show_frequency;
        }
        // Both trees and the sorted list must use the same locale, so that collation keys and case
        // mapping agree.
        TypeIndexTree->fLCID = TokenIndexTree->fLCID = LCID();
        TypeIndexTree->SortedWords->TheLCID = LCID();
        SetUnicode(IndexSettings.index_in_unicode);
        IndexSettings.previous_token_count = IndexSettings.temp_count;
        return ReadStatsAndMarkup();
    } catch (const Exception&) {
        fOk = false;
        FailedToRead(TokenOrderFilename);
    }
}

// Never returns false: a failed read clears fOk and throws naming the type file.
bool TIndexHandler::LoadTypes() {
    bool read = false;
    try {
        read = fTypeFileStream->ReadAllTypesShuffled(fIndexMode, TypeIndexTree.get(), TokenIndexTree.get());
    } catch (const Exception&) {
        read = false;
    }
    if (!read) {
        fOk = false;
        FailedToRead(TypeOrderFilename);
    }
    // For example, 10000 token records with breakpoint_tokens 2500 give 7500 tokens in the index.
    TotalTokensInIndex = fTokenFileStream->fTokenEntries - IndexSettings.breakpoint_tokens;
    overall_index_types = fTypeFileStream->fTypeEntries;
    return true;
}

bool TIndexHandler::LoadedForQueries() {
    TAcceptedFiles found;
    if (!TestIndexFiles(found)) return false;
    // The type and token files must both pass or both fail. Only one passing is reported to the
    // user; neither passing fails silently.
    if (found.types != found.tokens) {
        ReportOnlyOneOfTypeAndTokenFiles();
        return false;
    }
    if (!found.types) return false;
    // OpenExistingIndex and LoadTypes throw on a damaged index, and that exception leaves this
    // method.
    if (!OpenExistingIndex(fmOpenRead | fmShareDenyNone)) return false;
    if (!fOk) return false;
    LoadTypes();
    // Queries read the token records from memory.
    try {
        // A mapping failure is ignored, because ReadTokenRec still works through buffered reads.
        fTokenFileStream->MapForReading();
    } catch (const Exception&) {
        // The buffered reads remain.
    }
    return true;
}

bool TIndexHandler::ReadStatsAndMarkup() {
    try {
        // Statistics created here are owned by fOwnStats. Statistics supplied from outside are
        // only borrowed.
        if (!fStats) {
            fOwnStats = std::make_unique<TCVStatsList>(fPai);
            fStats = fOwnStats.get();
        }
        if (IsAFile(StatsFilename)) {
            if (!fStats->ReadFromFile(StatsFilename)) return false;
            // A missing markup file is accepted; only a markup file that exists but fails to read
            // fails the load.
            if (IsAFile(MarkupSectionsFilename) && !fMarkupSectionStarts->ReadFromFile(MarkupSectionsFilename))
                return false;
            return true;
        }
        // Old indexes keep their statistics after the settings block.
        if (!fTokenFileStream) return false;
        // In this older layout, the statistics follow the settings block, at the end of the n
        // token records and their block. stats_total_running_words is set only on this path.
        fTokenFileStream->SetPosition(TTokenFileStream::TokenFileSize(fTokenFileStream->fTokenEntries));
        if (!fStats->ReadFromStream(*fTokenFileStream)) return false;
        stats_total_running_words = fStats->Overall_stats.base.overall_token_count;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- look-ups ----

bool TIndexHandler::SetGetAllTypes() {
    // Takes effect on the next read-only type load, which then keeps every type.
    IndexSettings.min_show_frequency = 1;
    return true;
}

// Like LoadTypes, but it keeps every type and returns false on failure instead of throwing.
bool TIndexHandler::ReloadTypesForQueries() {
    IndexSettings.min_show_frequency = 1;
    if (!fTypeFileStream || !fTokenFileStream) return false;
    if (!fTypeFileStream->ReadAllTypesShuffled(fIndexMode, TypeIndexTree.get(), TokenIndexTree.get())) return false;
    TotalTokensInIndex = fTokenFileStream->fTokenEntries - IndexSettings.breakpoint_tokens;
    overall_index_types = fTypeFileStream->fTypeEntries;
    return true;
}

// Rebuilt on every call, even when the list is already current.
void TIndexHandler::SetupSortedWords() { BuildSortedWords(); }

void TIndexHandler::BuildSortedWords() {
    TIndexTypeList& list = *TypeIndexTree->SortedWords;
    list.Clear();
    list.sort_keys.clear();
    list.TheLCID = LCID();
    std::vector<std::unique_ptr<TIndexTypeHolder>> holders;
    std::vector<std::string> keys;
    holders.reserve(static_cast<size_t>(TypeIndexTree->Count()));
    // Walks the type tree in its own order. Keys and holders are built in parallel, so index i in
    // both refers to the same type.
    TypeIndexTree->ForEachInOrder([&](TIndexTypeRec& rec) {
        MyYieldProcess();
        holders.push_back(std::make_unique<TIndexTypeHolder>(rec));
        keys.push_back(CollationKey(WordAsString(rec)));
    });
    // Ascending by collation; words the collation finds equal by their units.
    std::vector<uint32_t> order(holders.size());
    std::iota(order.begin(), order.end(), 0u);
    // When keys are equal, comparing w and then w8 gives the words a fixed order regardless of the
    // order in which the tree yields them.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        const TIndexTypeRec& ra = *holders[a]->word_rec;
        const TIndexTypeRec& rb = *holders[b]->word_rec;
        return ra.w != rb.w ? ra.w < rb.w : ra.w8 < rb.w8;
    });
    list.SetCapacity(static_cast<int32_t>(order.size()));
    list.sort_keys.reserve(order.size());
    // Holders and keys are added together in sorted order, so sort_keys[i] is the key of
    // HolderAt(i), which Find relies on.
    for (const uint32_t i : order) {
        list.Add(holders[i].release());
        list.sort_keys.push_back(std::move(keys[i]));
    }
}

void TIndexHandler::BuildWordsInNumberOrder() {
    std::vector<std::u16string>& words = TypeIndexTree->WordsInNumberOrder;
    words.clear();
    // Sized to the number of type records. It grows when a type number falls beyond that size, and
    // slots of types not in the tree stay empty strings.
    const int32_t types = fTypeFileStream ? fTypeFileStream->fTypeEntries : overall_index_types;
    words.resize(static_cast<size_t>(std::max(types, 0)));
    TypeIndexTree->ForEachInOrder([&](TIndexTypeRec& rec) {
        const uint32_t n = IndexTypeNumber(rec.word_type_num);
        if (n >= words.size()) words.resize(static_cast<size_t>(n) + 1);
        words[n] = WordAsString(rec);
    });
}

std::u16string TIndexHandler::WordOfTypeNumber(int32_t n) const {
    return TypeIndexTree->WordOfTypeNumber(n);
}

int32_t TIndexHandler::FindSortedWord(std::u16string_view Word) {
    TIndexTypeList& list = *TypeIndexTree->SortedWords;
    // A count that differs from the tree's, for example after types are reloaded with a new
    // threshold, triggers a rebuild. A list of the right size is trusted as it stands.
    if (list.Count() != TypeIndexTree->Count()) BuildSortedWords();
    return list.Find(Word);
}

int32_t TIndexHandler::WordNumberFromWord(std::u16string_view Word) {
    const int32_t at = FindSortedWord(Word);
    if (at < 0) return -1;
    // Turns a position in the sorted list into the type number stored in that record.
    return static_cast<int32_t>(IndexTypeNumber(TypeIndexTree->SortedWords->HolderAt(at)->data.word_type_num));
}

TIndexTypeRec* TIndexHandler::PointerFromWordType(int32_t n) {
    if (n < 0) return nullptr;
    // Besides looking up the type, this leaves n in fTypesFileRec. The result is null when the
    // tree does not hold that type.
    fTypesFileRec.word_type_num = static_cast<uint32_t>(n);
    return TypeIndexTree->Find(static_cast<uint32_t>(n));
}

const TIndexTypeRec* TIndexHandler::WordFromWordType(int32_t n) { return PointerFromWordType(n); }

std::u16string TIndexHandler::WidestringFromPointer(const TIndexTypeRec* P) const {
    return P ? WordAsString(*P) : std::u16string();
}

bool TIndexHandler::IndexTokenRecFromN(int32_t n, TTokensFileRec& Rec) {
    return fTokenFileStream && fTokenFileStream->ReadTokenRec(n, Rec);
}

TTypeRecArrayText TIndexHandler::TypeRecArrayToString(const TTypeRecArray& Numbers) {
    TTypeRecArrayText answer;
    for (size_t i = 0; i < Numbers.size(); ++i) {
        // For example, the numbers [5, none, 7] give "w5 * w7", where none is kNoIndexType. A
        // number the tree lacks stops the loop with ok false, and text then keeps only the words
        // before it.
        const uint32_t n = IndexTypeNumber(Numbers[i]);
        std::u16string word;
        if (n == kNoIndexType) {
            word = u"*";
        } else {
            const TIndexTypeRec* rec = TypeIndexTree->Find(n);
            if (!rec) {
                answer.ok = false;
                return answer;
            }
            word = WordAsString(*rec);
        }
        if (i > 0) answer.text.push_back(u' ');
        answer.text += word;
    }
    return answer;
}

// ---- contexts ----

bool TIndexHandler::FollowChain(uint32_t type_number,
                                const std::function<void(int32_t, const TTokensFileRec&)>& aDo) {
    const TIndexTypeRec* type = TypeIndexTree->Find(type_number);
    if (!type || !fTokenFileStream) return false;
    // The chain starts at the type's first token and follows next_known_token until -1.
    int32_t place = type->first_token_place;
    TTokensFileRec rec;
    while (place != -1) {
        // A chain runs forward through the token records; anything else is damage.
        if (!fTokenFileStream->ReadTokenRec(place, rec)) return false;
        aDo(place, rec);
        // aDo has already run for this record before its link is checked. Requiring each link to
        // move strictly forward is also what ends a looping chain.
        if (rec.next_known_token != -1 && rec.next_known_token <= place) return false;
        place = rec.next_known_token;
    }
    return true;
}

std::unique_ptr<TTokenRecAndPlaceList> TIndexHandler::ListOfAllContextsToAWord(std::u16string_view Word) {
    auto list = std::make_unique<TTokenRecAndPlaceList>();
    const int32_t n = WordNumberFromWord(Word);
    // An unknown word gives an empty list, not null. The caller owns the list, and the list
    // receives each holder allocated here.
    if (n < 0) return list;
    FollowChain(static_cast<uint32_t>(n), [&](int32_t place, const TTokensFileRec& rec) {
        list->Add(new TTokenAndPlaceRecHolder(TTokenAndPlaceRec{place, rec}));
    });
    return list;
}

void TIndexHandler::AddListOfAllContextsTo(std::u16string_view Word, TKwickerJumpToList& JumpToList) {
    const int32_t n = WordNumberFromWord(Word);
    if (n < 0) return;
    const bool positions = SourceBytePositions();
    int32_t last_text = std::numeric_limits<int32_t>::min();
    FollowChain(static_cast<uint32_t>(n), [&](int32_t, const TTokensFileRec& rec) {
        // Positions of an index not known to hold byte offsets only choose the text.
        if (!positions && rec.file_number == last_text) return;
        last_text = rec.file_number;
        TKwickerJumpTo jump;
        if (JumpOfToken(rec, positions, jump)) JumpToList.AddOne(jump);
    });
}

std::unique_ptr<TKwickerJumpToList> TIndexHandler::AllContextsOf(std::u16string_view Phrase) {
    auto jumps = std::make_unique<TKwickerJumpToList>();
    std::vector<std::u16string_view> words;
    // Splits on single spaces and skips empty pieces. For example, "  new  york " gives "new" and
    // "york".
    for (size_t i = 0; i < Phrase.size();) {
        const size_t space = std::min(Phrase.find(u' ', i), Phrase.size());
        if (space > i) words.push_back(Phrase.substr(i, space - i));
        i = space + 1;
    }
    if (words.empty()) return jumps;
    if (words.size() > static_cast<size_t>(kMaxPhraseWords)) {
        if (keeping_log)
            AddToLogFile(Format(u"phrase of %d words not searched: at most %d", {static_cast<int>(words.size()),
                                                                                 static_cast<int>(kMaxPhraseWords)}));
        return jumps;
    }
    const auto count = static_cast<int32_t>(words.size());
    std::vector<uint32_t> numbers(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
        const int32_t n = WordNumberFromWord(words[k]);
        // A word that is not in the index is marked kNoIndexType.
        numbers[k] = n < 0 ? kNoIndexType : static_cast<uint32_t>(n);
    }
    if (numbers[0] == kNoIndexType) return jumps;

    // Every word of a match must be a loaded type, so the chain of the
    // rarest word finds the same places as that of the first, fewer times.
    size_t pivot = 0;
    // Chooses the least frequent word as the pivot; on equal frequencies the earlier word stays. A
    // word that the tree does not find ends the search with no jumps.
    for (size_t k = 1; k < numbers.size(); ++k) {
        const TIndexTypeRec* rec = TypeIndexTree->Find(numbers[k]);
        if (!rec) return jumps;
        if (rec->freq < TypeIndexTree->Find(numbers[pivot])->freq) pivot = k;
    }
    if (keeping_log) {
        std::u16string line = Format(u"%s has %d contexts: ", {words[0], TypeIndexTree->Find(numbers[0])->freq});
        // Only when logging is on does this walk the first word's whole chain, listing each byte
        // position in hex.
        FollowChain(numbers[0], [&](int32_t, const TTokensFileRec& rec) {
            line += Format(u"%.6x,", {rec.file_byte_position});
        });
        AddToLogFile(line);
    }
    const bool positions = SourceBytePositions();
    const int32_t last_place = fTokenFileStream->fTokenEntries - 1;
    std::vector<TTokensFileRec> window(words.size());
    int32_t last_text = std::numeric_limits<int32_t>::min();
    FollowChain(numbers[pivot], [&](int32_t place, const TTokensFileRec&) {
        MyYieldProcess();
        // The phrase would start pivot tokens before this occurrence. For example, with 3 words,
        // pivot 1 and place 10, the window is tokens 9 to 11. Windows that would run past either
        // end of the token records are skipped.
        const int32_t start = place - static_cast<int32_t>(pivot);
        if (start < 0 || start > last_place - (count - 1)) return;
        if (!fTokenFileStream->ReadSeveralTextOrderRecs(start, count, window.data())) return;
        for (int32_t k = 0; k < count; ++k) {
            // Each window token must carry the type of the phrase word in its slot.
            if (IndexTypeNumber(window[static_cast<size_t>(k)].word_type_number) != numbers[static_cast<size_t>(k)])
                return;
            // A phrase stays within one text.
            if (k + 1 < count && (TypeRecIsTextEnd(window[static_cast<size_t>(k)].word_type_number) ||
                                  window[static_cast<size_t>(k)].file_number != window[0].file_number))
                return;
        }
        // As in AddListOfAllContextsTo, without byte offsets only the first match in each text
        // gives a jump.
        if (!positions && window[0].file_number == last_text) return;
        last_text = window[0].file_number;
        TKwickerJumpTo jump;
        if (JumpOfToken(window[0], positions, jump)) jumps->AddOne(jump);
    });
    return jumps;
}

void TIndexHandler::AddToItemsToProcess(std::u16string_view Word) {
    // Stored upper-cased in the index's locale.
    ItemsToProcess->Add(UpperCase(Word, LCID()));
}

int32_t TIndexHandler::AddVariantToExtras(bool IsAnsi, std::string_view AnsiWord, std::u16string_view Word) {
    // The converted temporary string lives until the end of this full expression, which covers the
    // FindSortedWord call. The result is a position in the sorted list, or -1, not a type number.
    return FindSortedWord(IsAnsi ? std::u16string_view(AnsiToString(AnsiWord, CodePage())) : Word);
}

int32_t TIndexHandler::AddHeadWordToExtras(bool IsAnsi, std::string_view AnsiWord, std::u16string_view Word) {
    return AddVariantToExtras(IsAnsi, AnsiWord, Word);
}

// ---- export ----

bool TIndexHandler::ExportData(const std::u16string& FileName, bool WithSentences, std::u16string_view Word) {
    if (!fTypeFileStream || !fTokenFileStream) return false;
    std::vector<std::u16string> positions, text_lengths, sentence_lengths;
    int64_t entries = 0;
    if (!Word.empty()) {
        const std::u16string wanted = UpperCase(Word, LCID());
        TIndexTypeRec rec;
        // Type records are scanned in file order, and the words are compared upper-cased in the
        // index's locale. Only the first match is exported; the break below ends the scan after
        // it.
        for (int32_t n = 0; n < fTypeFileStream->fTypeEntries; ++n) {
            if (!fTypeFileStream->ReadTypeRec(n, rec)) break;
            if (UpperCase(WordAsString(rec), LCID()) != wanted) continue;
            int32_t previous_text = std::numeric_limits<int32_t>::min();
            int32_t place = rec.first_token_place;
            TTokensFileRec token;
            while (place != -1 && fTokenFileStream->ReadTokenRec(place, token)) {
                // Each new text starts a line with its full file name (left empty when the
                // statistics lack the entry), followed by a heading for the positions.
                if (token.file_number != previous_text) {
                    previous_text = token.file_number;
                    std::u16string name;
                    if (fStats && token.file_number > 0 && fStats->Entry(token.file_number - 1))
                        name = fStats->FullFilenameOfEntry(token.file_number - 1);
                    positions.push_back(name + u"\r\n" + u"byte positions: ");
                }
                AppendNumberToLines(positions, token.file_byte_position);
                ++entries;
                // The same forward-only rule as in FollowChain ends a damaged chain.
                if (token.next_known_token != -1 && token.next_known_token <= place) break;
                place = token.next_known_token;
            }
            break;
        }
    }
    int64_t texts = 0, sentences = 0, in_text = 0, in_sentence = 0;
    constexpr int32_t kChunk = 4096;
    std::vector<TTokensFileRec> chunk(kChunk);
    const int32_t n_tokens = fTokenFileStream->fTokenEntries;
    // All token records are read in chunks of 4096. A failed read ends the count early, and the
    // file is still written with what was counted.
    for (int32_t at = 0; at < n_tokens; at += kChunk) {
        const int32_t n = std::min(kChunk, n_tokens - at);
        if (!fTokenFileStream->ReadSeveralTextOrderRecs(at, n, chunk.data())) break;
        for (int32_t k = 0; k < n; ++k) {
            const uint32_t marks = chunk[static_cast<size_t>(k)].word_type_number;
            // The token that carries a text-end or sentence-end mark counts in the length it ends.
            // For example, marks on tokens 5 and 12 give text lengths 5 and 7.
            ++in_text;
            ++in_sentence;
            if (TypeRecIsTextEnd(marks)) {
                AppendNumberToLines(text_lengths, in_text);
                ++texts;
                in_text = 0;
            }
            if (WithSentences && TypeRecIsSentEnd(marks)) {
                AppendNumberToLines(sentence_lengths, in_sentence);
                ++sentences;
                in_sentence = 0;
            }
        }
    }
    // Tokens after the last text end are counted as one more text.
    if (in_text > 0) {
        AppendNumberToLines(text_lengths, in_text);
        ++texts;
    }
    if (WithSentences && in_sentence > 0) {
        AppendNumberToLines(sentence_lengths, in_sentence);
        ++sentences;
    }
    TStringList out;
    out.Add(Format(u"%.0n texts", {static_cast<double>(texts)}) + u"\r\n" + u"word lengths" + u":");
    for (const auto& line : text_lengths) out.Add(line);
    if (!positions.empty()) {
        out.Add(UpperCase(Word, LCID()) + u": " + Format(u"%.0n entries found", {static_cast<double>(entries)}));
        for (const auto& line : positions) out.Add(line);
    }
    if (WithSentences) {
        out.Add(Format(u"%.0n %s", {static_cast<double>(sentences), u"sentences"}) + u"\r\n" + u"word lengths" + u":");
        for (const auto& line : sentence_lengths) out.Add(line);
    }
    // The file is written as UTF-8 with no byte order mark: the text lengths first, then the
    // word's positions, then the sentence lengths.
    out.SetWriteBOM(false);
    out.SaveToFile(FileName, encUTF8);
    return true;
}

namespace {

// The token file as a moving window reads it.
class TIndexWindowTokens : public TMovingWindowTokens {
public:
    // The adapter keeps a reference to the stream, so it must not outlive it. ComputeMovingWindow
    // keeps it on the stack for the runs only.
    explicit TIndexWindowTokens(TTokenFileStream& file) : fFile(file) {}
    int32_t Count() override { return fFile.fTokenEntries; }
    bool Read(int32_t first, int32_t n, TTokensFileRec* records) override {
        return fFile.ReadSeveralTextOrderRecs(first, n, records);
    }

private:
    TTokenFileStream& fFile;
};

}  // namespace

bool TIndexHandler::ComputeMovingWindow(int32_t WindowSize, int32_t Runs, std::unique_ptr<TMovingWindow>& Result) {
    Result.reset();
    // Sizes below 1 are refused and logged, with Result left empty.
    if (WindowSize < 1 || Runs < 1) {
        AddToLogFile(Format(u"moving window refused: window size %d, runs %d", {WindowSize, Runs}));
        return false;
    }
    if (!fTokenFileStream || !TypeIndexTree) return false;
    TTypeIndexTree& tree = *TypeIndexTree;
    // The word lookup captures the handler's tree by reference, so the returned window depends on
    // TypeIndexTree outliving it.
    auto window = std::make_unique<TMovingWindow>(WindowSize, Runs,
                                                  [&tree](int32_t n) { return tree.WordOfTypeNumber(n); });
    window->fLocale = LCID();
    // Types are reloaded with every type kept, so type numbers resolve for all tokens. The changed
    // tree count also makes the next word lookup rebuild the sorted list.
    if (!ReloadTypesForQueries()) return false;
    BuildWordsInNumberOrder();

    tree.grammar_word_numbers.clear();
    // Grammar words missing from the index are dropped. The rest become type numbers, sorted and
    // without duplicates.
    for (int32_t i = 0; i < tree.GrammarWordList->Count(); ++i) {
        const int32_t n = WordNumberFromWord((*tree.GrammarWordList)[i]);
        if (n >= 0) tree.grammar_word_numbers.push_back(static_cast<uint32_t>(n));
    }
    std::sort(tree.grammar_word_numbers.begin(), tree.grammar_word_numbers.end());
    tree.grammar_word_numbers.erase(
        std::unique(tree.grammar_word_numbers.begin(), tree.grammar_word_numbers.end()),
        tree.grammar_word_numbers.end());

    std::vector<TMovingWindowSection> sections;
    // Each markup section becomes its start byte position plus its text.
    if (fMarkupSectionStarts)
        for (int32_t i = 0; i < fMarkupSectionStarts->Count(); ++i) {
            TSectionTagRec s = fMarkupSectionStarts->GetASection(i);
            sections.push_back({s.start_byte_position, std::move(s.w)});
        }
    const int32_t low_frequency_filter = GetTypedMovingWindowSettings().low_frequency_filter;
    window->PlotDataHolder->Total_Tokens = TotalTokensInIndex;
    TIndexWindowTokens tokens(*fTokenFileStream);
    // A failed run returns false, leaving Result empty.
    for (int32_t r = 0; r < Runs; ++r)
        if (!window->ProcessRun(r, tokens, sections, tree.grammar_word_numbers, low_frequency_filter)) return false;
    // The t-test runs once, after all the runs are done.
    window->PlotDataHolder->ComputeTTest();
    Result = std::move(window);
    return true;
}

}  // namespace cv
