// The string toolkit: character kinds, case mapping and code-page conversion;
// tab-separated fields, string-list routines and number formats; sentences,
// DOCX text, word lists and n-grams.
#pragma once

#include "runtime/strings/my_string_functions_display.h"
#include "runtime/strings/my_string_functions_docx.h"
#include "runtime/strings/my_string_functions_editing.h"
#include "runtime/strings/my_string_functions_fields.h"
#include "runtime/strings/my_string_functions_kinds.h"
#include "runtime/strings/my_string_functions_markup.h"
#include "runtime/strings/my_string_functions_ngrams.h"
#include "runtime/strings/my_string_functions_readable.h"
#include "runtime/strings/my_string_functions_sentences.h"
#include "runtime/strings/my_string_functions_sortorder.h"
#include "runtime/strings/my_string_functions_words.h"
