// Components and their owners: an owner frees the components it owns when it
// is freed, and lists them in the order they were made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Objects.h"
#include "platform/vcl/Properties.h"

namespace cv {

// An event with the object that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
    // Joins the owner's component list (at its end) when owner is not null.
    explicit TComponent(TComponent* owner = nullptr);
    // Frees the owned components, last made first, then leaves its owner.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
    // Index-checked (EListError "List index out of bounds (%d)").
    TComponent* Components(int32_t index) const;
    int32_t ComponentIndex() const;  // position in the owner's list; -1 without an owner

    // Moves a component to this owner's list (from its previous owner's).
    void InsertComponent(TComponent* component);
    // Takes a component off this owner's list; it then has no owner.
    void RemoveComponent(TComponent* component);
    // Frees every owned component.
    void DestroyComponents();

    std::u16string Name;  // not checked for uniqueness
    int32_t Tag = 0;

    // The kind of class this component stands for ("TCheckBox"); see
    // ClassKinds.h for its "is a" chain.
    const std::u16string& ClassName() const { return class_kind_; }
    // The published properties, set and read by name ("Name" and "Tag" for
    // every component).
    TPropertyBag& Properties() { return properties_; }
    const TPropertyBag& Properties() const { return properties_; }

protected:
    // For the constructor of a kind: this component now stands for that kind.
    void SetClassKind(std::u16string kind) { class_kind_ = std::move(kind); }

private:
    std::u16string class_kind_ = u"TComponent";
    TPropertyBag properties_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

}  // namespace cv
