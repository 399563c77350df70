// The registry of class kinds: each kind a component can stand for, with the
// kind it derives from, so that "is a" tests follow the platform's and the
// component packs' inheritance (a TCheckListBox is a TCustomListBox, a
// TCustomRichEdit is a TCustomEdit). The standard kinds are registered from
// the start; a package registers its own kinds once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv {

class TComponent;

// Registers kind as derived from parent (which must be registered; false
// otherwise). Registering a known kind again with the same parent does
// nothing and answers true; with another parent it answers false.
bool RegisterClassKind(std::u16string_view kind, std::u16string_view parent);
bool IsRegisteredClassKind(std::u16string_view kind);
// True when kind is ancestor or derives from it; false for unknown kinds.
bool ClassKindInheritsFrom(std::u16string_view kind, std::u16string_view ancestor);
// The chain from kind up to TObject (empty for an unknown kind).
std::vector<std::u16string> ClassKindChain(std::u16string_view kind);
// Whether the component's kind is, or derives from, ancestor.
bool IsKindOf(const TComponent* component, std::u16string_view ancestor);

}  // namespace cv
