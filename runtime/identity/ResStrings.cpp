/*
 * Holds the current message texts of two modules, seeded from the built-in tables, together with a
 * name-to-index map for each module. Every public call checks the module with Known first, because
 * Builtin and Current index without checking. Replacing or restoring writes into the existing
 * strings, so references handed out by LoadResString stay valid. Each replacement or restoration
 * also bumps the counter that ResStringsGeneration reports.
 */
#include "runtime/identity/ResStrings.h"

#include <array>
#include <unordered_map>

#include "runtime/identity/GeneralRuntime1Const.h"
#include "runtime/identity/GeneralRuntime2Const.h"

namespace cv {

namespace {

constexpr uint16_t kModuleCount = 2;

const detail::ResStringModuleTable& Builtin(uint16_t module) {
    // Any module other than 1 gets the second table, so callers check Known first.
    return module == 1 ? detail::kGeneralRuntime1ConstTable : detail::kGeneralRuntime2ConstTable;
}

bool Known(uint16_t module) { return module >= 1 && module <= kModuleCount; }

std::vector<std::u16string> BuiltinTexts(uint16_t module) {
    const auto& table = Builtin(module);
    std::vector<std::u16string> texts;
    texts.reserve(table.count);
    for (uint16_t i = 0; i < table.count; ++i) texts.emplace_back(table.texts[i]);
    return texts;
}

// The current texts of each module, built from the built-in ones on first use.
// The vectors never change size, so references to their strings stay valid;
// replacing texts assigns into the existing strings.
std::vector<std::u16string>& Current(uint16_t module) {
    // A function-local static is built once, on the first call, and C++ makes that first
    // initialisation thread-safe.
    static std::array<std::vector<std::u16string>, kModuleCount> current = {
        BuiltinTexts(1), BuiltinTexts(2)};
    return current[module - 1];
}

const std::unordered_map<std::u16string_view, uint16_t>& NameIndex(uint16_t module) {
    // The keys are views into the built-in names, and emplace keeps the first index when a name
    // repeats.
    static const auto indexes = [] {
        std::array<std::unordered_map<std::u16string_view, uint16_t>, kModuleCount> all;
        for (uint16_t m = 1; m <= kModuleCount; ++m) {
            const auto& table = Builtin(m);
            auto& index = all[m - 1];
            index.reserve(table.count);
            for (uint16_t i = 0; i < table.count; ++i) index.emplace(table.names[i], i);
        }
        return all;
    }();
    return indexes[module - 1];
}

uint64_t generation = 0;

const std::u16string& Empty() {
    // It is static so that the returned reference never dangles.
    static const std::u16string empty;
    return empty;
}

}  // namespace

const std::u16string& TResStringRec::str() const { return LoadResString(*this); }

const std::u16string& LoadResString(TResStringRec r) {
    if (!Known(r.module)) return Empty();
    const auto& texts = Current(r.module);
    // An id past the end gives the empty string instead of reading out of range.
    if (r.id >= texts.size()) return Empty();
    return texts[r.id];
}

std::optional<TResStringRec> FindResString(uint16_t module, std::u16string_view name) {
    if (!Known(module)) return std::nullopt;
    const auto& index = NameIndex(module);
    auto it = index.find(name);
    if (it == index.end()) return std::nullopt;
    return TResStringRec{module, it->second};
}

std::u16string_view ResStringName(TResStringRec r) {
    if (!Known(r.module)) return {};
    const auto& table = Builtin(r.module);
    if (r.id >= table.count) return {};
    return table.names[r.id];
}

size_t ResStringCount(uint16_t module) {
    return Known(module) ? Builtin(module).count : 0;
}

bool ReplaceResStrings(uint16_t module, std::vector<std::u16string> texts) {
    if (!Known(module)) return false;
    auto& current = Current(module);
    // The count must match exactly, which keeps each vector at its built-in size.
    if (texts.size() != current.size()) return false;
    for (size_t i = 0; i < texts.size(); ++i) current[i] = std::move(texts[i]);
    ++generation;
    return true;
}

void RestoreResStrings(uint16_t module) {
    if (!Known(module)) return;
    const auto& table = Builtin(module);
    auto& current = Current(module);
    for (uint16_t i = 0; i < table.count; ++i) current[i].assign(table.texts[i]);
    // The counter is bumped even when the texts were already the built-in ones.
    ++generation;
}

uint64_t ResStringsGeneration() { return generation; }

}  // namespace cv
