/*
 * Binds named, typed properties to fields through getter and setter closures. Publish stores them
 * by name, Find looks them up, and Get, Ordinal and Set call the closures. Every Publish helper
 * captures its field by reference, so the field must outlive the bag. Each setter checks the
 * value's variant alternative and range before writing, and leaves the field unchanged when it
 * refuses the value.
 */
#include "platform/vcl/Properties.h"

#include <cmath>
#include <limits>

#include "platform/vcl/SysUtils.h"

namespace cv {

namespace {

// The value as a 32-bit integer, when it is one.
std::optional<int32_t> AsInt32(const TPropValue& value) {
    double d;
    // An int64 is taken only when it lies within the 32-bit range, so 2147483648 is refused.
    if (const auto* i = std::get_if<int64_t>(&value)) {
        if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(*i);
    }
    if (const auto* f = std::get_if<double>(&value)) d = *f;
    else return std::nullopt;
    // A double must be finite and whole and lie within range: 3.0 gives 3, while 3.5 and NaN are
    // refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(d);
}

}  // namespace

void TPropertyBag::Publish(TPublishedProperty property) {
    // A matching name is overwritten in place, so the property keeps its position in All.
    for (auto& p : properties_)
        if (SameTextAscii(p.name, property.name)) {
            p = std::move(property);
            return;
        }
    properties_.push_back(std::move(property));
}

void TPropertyBag::PublishInteger(std::u16string name, int32_t& field) {
    // The getter widens to int64_t. The setter refuses whatever AsInt32 rejects and then reports
    // false.
    Publish({std::move(name), tkInteger, [&field] { return TPropValue(int64_t{field}); },
             [&field](const TPropValue& v) {
                 const auto i = AsInt32(v);
                 if (i) field = *i;
                 return i.has_value();
             }});
}

void TPropertyBag::PublishBoolean(std::u16string name, bool& field) {
    // Booleans publish as enumerations. The setter accepts only the ordinals 0 and 1, given as
    // int64 or as a whole double.
    Publish({std::move(name), tkEnumeration, [&field] { return TPropValue(int64_t{field}); },
             [&field](const TPropValue& v) {
                 const auto i = AsInt32(v);
                 if (!i || (*i != 0 && *i != 1)) return false;
                 field = *i != 0;
                 return true;
             }});
}

void TPropertyBag::PublishString(std::u16string name, std::u16string& field) {
    Publish({std::move(name), tkUString, [&field] { return TPropValue(field); },
             [&field](const TPropValue& v) {
                 // Only a string alternative is taken; numbers are not converted to text.
                 const auto* s = std::get_if<std::u16string>(&v);
                 if (s) field = *s;
                 return s != nullptr;
             }});
}

void TPropertyBag::PublishObject(std::u16string name, TObject*& field) {
    Publish({std::move(name), tkClass, [&field] { return TPropValue(field); },
             [&field](const TPropValue& v) {
                 // Any TObject* alternative is taken, including a null pointer.
                 const auto* o = std::get_if<TObject*>(&v);
                 if (o) field = *o;
                 return o != nullptr;
             }});
}

const TPublishedProperty* TPropertyBag::Find(std::u16string_view name) const {
    // A linear scan, comparing names without regard to ASCII case. The first match is returned.
    for (const auto& p : properties_)
        if (SameTextAscii(p.name, name)) return &p;
    return nullptr;
}

std::optional<TPropValue> TPropertyBag::Get(std::u16string_view name) const {
    const auto* p = Find(name);
    // A property without a getter reads as absent, just like an unknown name.
    if (!p || !p->get) return std::nullopt;
    return p->get();
}

std::optional<int64_t> TPropertyBag::Ordinal(std::u16string_view name) const {
    const auto* p = Find(name);
    // The kind is checked before the getter is called, so strings, floats and objects give
    // nothing.
    if (!p || !p->get || (p->kind != tkInteger && p->kind != tkEnumeration)) return std::nullopt;
    const TPropValue v = p->get();
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    return std::nullopt;
}

bool TPropertyBag::Set(std::u16string_view name, const TPropValue& value) {
    const auto* p = Find(name);
    if (!p || !p->set) return false;
    // Exceptions thrown by a setter are turned into false, keeping Set from throwing.
    try {
        return p->set(value);
    } catch (...) {
        return false;
    }
}

}  // namespace cv
