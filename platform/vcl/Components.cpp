/*
 * Keeps the ownership tree of components. Each component records its owner, and each owner keeps a
 * plain pointer list of what it owns. InsertComponent and RemoveComponent keep both sides in step,
 * so a component sits on at most one owner's list. Destruction runs downward: an owner deletes its
 * list, and each component then unlists itself from its own owner.
 */
#include "platform/vcl/Components.h"

#include <algorithm>

#include "platform/vcl/SysUtils.h"

namespace cv {

TComponent::TComponent(TComponent* owner) {
    // Both properties are bound to the public fields, so setting them by name writes Name and Tag
    // directly.
    properties_.PublishString(u"Name", Name);
    properties_.PublishInteger(u"Tag", Tag);
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int32_t index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(u"List index out of bounds (" +
                         AsciiToString(std::to_string(index)) + u")");
    return components_[static_cast<size_t>(index)];
}

int32_t TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    const auto& list = owner_->components_;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TComponent::InsertComponent(TComponent* component) {
    // A null pointer or a component already owned here is a no-op, so it is never listed twice.
    if (!component || component->owner_ == this) return;
    // It is detached from the previous owner first, so it leaves that list before joining this
    // one.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    // A component owned elsewhere is ignored, so one owner cannot unlist another owner's child.
    if (!component || component->owner_ != this) return;
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end()) components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Each one is taken off the list before it is freed; freeing it may free
    // and unlist others of this owner too (a menu item frees its sub-items).
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Clearing owner_ first makes the child's destructor skip RemoveComponent on this owner.
        RemoveComponent(last);
        delete last;
    }
}

}  // namespace cv
