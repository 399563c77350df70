/*
 * Decodes the suite's message parameters and walks a form's components. WalkForm steps through the
 * owned components by index, processing pending messages before each one and rereading the count.
 * VisitWithChildren then goes depth first through the child controls using an explicit stack, and
 * a visitor that returns false prunes that subtree. The three collectors are visitors over this
 * walk, and the property helpers turn lookup failures into false.
 */
#include "styledcontrols/components_and_ControlsU_base.h"

#include <unordered_set>

#include "platform/vcl/ClassKinds.h"
#include "platform/vcl/Forms.h"

namespace cv {

namespace {

void DecodeCodeAndTool(WPARAM wParam, Tcode_and_tool& out) {
    // For example, WParam 0x000302BF gives code 0x02BF (703) and tool byte 0x03; bits from 24 up
    // are dropped.
    out.code = static_cast<uint16_t>(wParam & 0xFFFF);
    out.calling_tool = static_cast<tool_type>((wParam >> 16) & 0xFF);
}

// Visits component, then (for a windowed control) its child controls at any
// depth, depth first in child order; stops going down where visit answers
// false.
template <class Visit>
void VisitWithChildren(TComponent* component, Visit&& visit) {
    // An explicit stack replaces recursion, so deep control trees do not deepen the call stack.
    std::vector<TComponent*> stack{component};
    while (!stack.empty()) {
        TComponent* c = stack.back();
        stack.pop_back();
        // A false answer still counts as a visit; only the children are skipped.
        if (!visit(c)) continue;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int32_t i = w->ControlCount() - 1; i >= 0; --i) stack.push_back(w->Controls(i));
    }
}

// The walk over the form's owned components, messages processed before each.
template <class Visit>
void WalkForm(TComponent* form, Visit&& visit) {
    if (!form) return;
    for (int32_t i = 0; i < form->ComponentCount(); ++i) {
        Application.ProcessMessages();
        // Message handlers may have freed components, so the walk stops once the index is past the
        // new count.
        if (i >= form->ComponentCount()) break;
        VisitWithChildren(form->Components(i), visit);
    }
}

}  // namespace

void MessageFromCallingProgram(TMessage& message, my_message_type& out) {
    DecodeCodeAndTool(message.WParam, out.code_and_tool);
    const auto raw = static_cast<uintptr_t>(message.LParam);
    // Unsigned negation gives the magnitude, e.g. LParam −5 yields 5.
    out.window_which_sent_it = static_cast<HWND>(message.LParam < 0 ? 0 - raw : raw);
    message.Result = 0;
}

void MessageExtraFromCallingProgram(TMessage& message, my_extra_message_type& out) {
    DecodeCodeAndTool(message.WParam, out.code_and_tool);
    // Only the low 32 bits of LParam are kept.
    out.additional = static_cast<int32_t>(message.LParam);
    message.Result = 0;
}

bool TrySetPropValue(TObject* object, std::u16string_view name, const TPropValue& value) {
    auto* component = dynamic_cast<TComponent*>(object);
    if (!component) return false;
    try {
        // Any exception thrown by the property setter is turned into false.
        return component->Properties().Set(name, value);
    } catch (...) {
        return false;
    }
}

bool TrySetPropValue(TObject* object, std::u16string_view name, TObject* value) {
    return TrySetPropValue(object, name, TPropValue(value));
}

bool ObjHasPropertyAndNotValue(TObject* object, std::u16string_view name, int32_t value) {
    const auto* component = dynamic_cast<const TComponent*>(object);
    if (!component) return false;
    const std::optional<TPropValue> v = component->Properties().Get(name);
    if (!v) return false;
    if (const auto* i = std::get_if<int64_t>(&*v)) return *i != value;
    if (const auto* o = std::get_if<TObject*>(&*v))
        return reinterpret_cast<intptr_t>(*o) != static_cast<intptr_t>(value);
    return false;
}

void FindComponentsWPropertyOfTypes(TComponent* form, TComponentList* list,
                                    std::u16string_view property, int32_t value) {
    if (!list) return;
    WalkForm(form, [&](TComponent* c) {
        // The visitor always returns true, so children of unnamed components are still searched
        // here, unlike LoadAllRelevantComponentsOfForm.
        if (!c->Name.empty() && ObjHasPropertyAndNotValue(c, property, value)) list->push_back(c);
        return true;
    });
}

void LoadAllRelevantComponentsOfForm(TComponent* form, const std::vector<std::u16string>& kinds,
                                     TComponentList* list) {
    if (!list) return;
    std::unordered_set<TComponent*> listed(list->begin(), list->end());
    WalkForm(form, [&](TComponent* c) {
        if (c->Name.empty()) return false;
        for (const std::u16string& kind : kinds) {
            bool take = IsKindOf(c, kind);
            if (!take) {
                const std::optional<TPropValue> images = c->Properties().Get(u"Images");
                const auto* o = images ? std::get_if<TObject*>(&*images) : nullptr;
                // A non-null Images object qualifies the component on the first kind tried,
                // whatever its class.
                take = o && *o;
            }
            if (take) {
                if (listed.insert(c).second) list->push_back(c);
                break;
            }
        }
        return true;
    });
}

void SetAllOfXTypesComponentsToDoThis(TComponent* form, const TDoThisProc& proc,
                                      const std::vector<std::u16string>& kinds) {
    if (!proc) return;
    WalkForm(form, [&](TComponent* c) {
        // The procedure takes controls: other components are not handed over.
        if (auto* control = dynamic_cast<TControl*>(c); control && !c->Name.empty())
            for (const std::u16string& kind : kinds)
                if (IsKindOf(c, kind)) proc(control);
        return true;
    });
}

}  // namespace cv
