// Services on a form's components: decoding the suite's inter-program
// messages, setting a published property by name without letting a failure
// escape, and collecting or visiting the components of given class kinds.
//
// The form walks go through the components the form owns, in ownership
// order, processing the application's pending messages before each; a
// windowed control is followed by its child controls, at any depth. A
// component that is both owned by the form and a child of another control is
// therefore reached twice. Message handlers may free components during a
// walk: the owned components are re-read by position after each processing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Properties.h"
#include "platform/vcl/StringLists.h"
#include "runtime/identity/my_types_mini.h"

namespace cv {

// code := low word of WParam, calling_tool := low byte of its high word,
// window_which_sent_it := the magnitude of LParam (taken unsigned, so the
// smallest LParam has one too); the message's result := 0.
void MessageFromCallingProgram(TMessage& message, my_message_type& out);
// As above with additional := LParam unchanged (its low 32 bits).
void MessageExtraFromCallingProgram(TMessage& message, my_extra_message_type& out);

// Sets the published property from the value: false when the object has no
// such property or it refused the value (nothing escapes).
bool TrySetPropValue(TObject* object, std::u16string_view name, const TPropValue& value);
bool TrySetPropValue(TObject* object, std::u16string_view name, TObject* value);
// True when the object has a published integer, enumeration, Boolean or
// object property of that name whose ordinal (an object's address) is not
// value.
bool ObjHasPropertyAndNotValue(TObject* object, std::u16string_view name, int32_t value);

using TComponentList = std::vector<TComponent*>;
using TDoThisProc = std::function<void(TControl* AControl)>;
using TDoThisMenuitemProc = std::function<void(TMenuItem* AMenuItem)>;

// Appends every named component that passes ObjHasPropertyAndNotValue, once
// for each time the walk reaches it.
void FindComponentsWPropertyOfTypes(TComponent* form, TComponentList* list,
                                    std::u16string_view property, int32_t value);
// Appends, once each, the named components of the kinds, or carrying a
// non-nil "Images" property; an unnamed component's children are not looked
// at. No kinds, nothing appended.
void LoadAllRelevantComponentsOfForm(TComponent* form, const std::vector<std::u16string>& kinds,
                                     TComponentList* list);
// Calls proc for every named control, once for each of the kinds it is of.
void SetAllOfXTypesComponentsToDoThis(TComponent* form, const TDoThisProc& proc,
                                      const std::vector<std::u16string>& kinds);

struct TMyComponentRec {
    std::u16string classe;  // the class kind
    TComponent* obj = nullptr;  // not owned
};

class TMyComponentHolder : public TObject {
public:
    explicit TMyComponentHolder(const TMyComponentRec& rec) : data(rec) {}
    TMyComponentRec data;
};

// A string list whose objects are TMyComponentHolder instances it owns.
class TMyComponentList : public TStringList {
public:
    TMyComponentList() : TStringList(true) {}
};

}  // namespace cv
