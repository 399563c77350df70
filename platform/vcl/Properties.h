// Published properties: a typed bag of properties that are read and set by
// name, as run-time type information offers them. Setting never throws: an
// unknown name, a value of the wrong kind or a setter that refuses the value
// answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cv {

class TObject;

enum TTypeKind : uint8_t { tkInteger, tkEnumeration, tkFloat, tkUString, tkClass };

// Integers, enumerations and Booleans travel as int64_t (their ordinal).
using TPropValue = std::variant<int64_t, double, std::u16string, TObject*>;

struct TPublishedProperty {
    std::u16string name;
    TTypeKind kind = tkInteger;
    std::function<TPropValue()> get;
    // Answers false when the value is refused (out of range, wrong object).
    std::function<bool(const TPropValue&)> set;
};

class TPropertyBag {
public:
    // Adds the property, or replaces one of the same name (names compare
    // without regard to ASCII case).
    void Publish(TPublishedProperty property);
    // Properties bound to a member of the object that owns the bag.
    void PublishInteger(std::u16string name, int32_t& field);
    void PublishBoolean(std::u16string name, bool& field);
    void PublishString(std::u16string name, std::u16string& field);
    void PublishObject(std::u16string name, TObject*& field);

    const TPublishedProperty* Find(std::u16string_view name) const;
    bool Has(std::u16string_view name) const { return Find(name) != nullptr; }
    std::optional<TPropValue> Get(std::u16string_view name) const;
    // The ordinal value of an integer or enumeration property (Booleans 0
    // and 1); nothing for another kind or an unknown name.
    std::optional<int64_t> Ordinal(std::u16string_view name) const;
    // False, changing nothing, for an unknown name or a value the property
    // cannot take; a float property takes an integer, an integer property a
    // float only when it is whole, an integer in 32 bits.
    bool Set(std::u16string_view name, const TPropValue& value);
    const std::vector<TPublishedProperty>& All() const { return properties_; }

private:
    std::vector<TPublishedProperty> properties_;
};

}  // namespace cv
