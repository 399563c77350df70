// The root of the objects that lists may hold and own.
#pragma once

namespace cv {

// A polymorphic root class: a list that owns its objects deletes them through
// this virtual destructor, so any class derived from TObject can be given to
// such a list.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject();
};

}  // namespace cv
