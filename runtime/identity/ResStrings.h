// The shared message table: every user-visible text of the system is a named
// entry of one of its message modules (GeneralRuntime1Const, GeneralRuntime2Const).
//
// A message is reached through its record (module and index), which the module
// headers declare under the message's name. The texts can be replaced as a whole
// per module for another interface language and restored to the built-in ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// A named message: module 1 or 2 and its index in that module's table.
struct TResStringRec {
    uint16_t module;
    uint16_t id;

    // The current text; an empty string for a record outside the tables.
    const std::u16string& str() const;
    operator const std::u16string&() const { return str(); }

    friend constexpr bool operator==(const TResStringRec&, const TResStringRec&) = default;
};

// The current text of a message. The reference stays valid for the life of the
// program; after ReplaceResStrings/RestoreResStrings it reads the new text.
const std::u16string& LoadResString(TResStringRec r);

// Looks a message up by its name as written in the table, e.g. u"_CVNo" (with the
// leading underscore; exact case). nullopt when the module or name is unknown.
std::optional<TResStringRec> FindResString(uint16_t module, std::u16string_view name);

// The name of a message (u"_CVNo"); empty for a record outside the tables.
std::u16string_view ResStringName(TResStringRec r);

// The number of messages of a module; 0 for an unknown module.
size_t ResStringCount(uint16_t module);

// Replaces the texts of a module as a whole (another interface language), in
// index order. Returns false, changing nothing, when the module is unknown or the
// count differs from ResStringCount(module).
bool ReplaceResStrings(uint16_t module, std::vector<std::u16string> texts);

// Puts the built-in texts of a module back.
void RestoreResStrings(uint16_t module);

// Grows by one with every replacement or restoration of texts (never goes
// back), so that what was built from the texts can tell it is out of date.
uint64_t ResStringsGeneration();

namespace detail {

// The built-in table of one module: names and texts in index order.
struct ResStringModuleTable {
    const std::u16string_view* names;
    const std::u16string_view* texts;
    uint16_t count;
};

}  // namespace detail

}  // namespace cv
