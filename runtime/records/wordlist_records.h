// Word-list records: the word-list settings (held by the settings buffer and
// written whole into every word-list results file) and the counts of a word
// list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/StoredFields.h"

namespace cv {

#pragma pack(push, 1)

// The settings of a word-list computation, 24 bytes written whole.
struct wordlist_settings_rec {
    int16_t tokenlimit = 0;  // type/token basis
    int16_t min_texts = 0;
    TStoredBoolean omit_untagged;
    TStoredBoolean spare_B;
    uint8_t padding[2] = {};  // kept as read
    int32_t WL_original_entries = 0;
    int32_t WL_entries = 0;
    int32_t maximumWordFrequency = 0;
    TStoredBoolean case_sensitive;
    uint8_t minimumWordFrequency = 0;
    uint8_t minimumWordLength = 0;
    uint8_t maximumWordLength = 0;
};

// The counts of a word list.
struct wordlist_counts_rec {
    int32_t full_token_count = 0;
    int32_t original_entries = 0;
    int32_t entries_count = 0;
};

#pragma pack(pop)

// Settings that keep every word of 1 to 50 characters at any frequency and
// in any number of texts.
inline wordlist_settings_rec OpenWordlistSettings(bool case_sensitive) {
    wordlist_settings_rec w;
    w.maximumWordFrequency = INT32_MAX;
    w.maximumWordLength = 50;
    w.minimumWordLength = 1;
    w.minimumWordFrequency = 1;
    w.min_texts = 1;
    w.case_sensitive = case_sensitive;
    return w;
}

static_assert(sizeof(wordlist_settings_rec) == 24);
static_assert(offsetof(wordlist_settings_rec, min_texts) == 2);
static_assert(offsetof(wordlist_settings_rec, omit_untagged) == 4);
static_assert(offsetof(wordlist_settings_rec, spare_B) == 5);
static_assert(offsetof(wordlist_settings_rec, padding) == 6);
static_assert(offsetof(wordlist_settings_rec, WL_original_entries) == 8);
static_assert(offsetof(wordlist_settings_rec, WL_entries) == 12);
static_assert(offsetof(wordlist_settings_rec, maximumWordFrequency) == 16);
static_assert(offsetof(wordlist_settings_rec, case_sensitive) == 20);
static_assert(offsetof(wordlist_settings_rec, minimumWordFrequency) == 21);
static_assert(offsetof(wordlist_settings_rec, minimumWordLength) == 22);
static_assert(offsetof(wordlist_settings_rec, maximumWordLength) == 23);

static_assert(sizeof(wordlist_counts_rec) == 12);
static_assert(offsetof(wordlist_counts_rec, original_entries) == 4);
static_assert(offsetof(wordlist_counts_rec, entries_count) == 8);

}  // namespace cv
