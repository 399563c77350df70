#include "platform/vcl/Objects.h"

namespace cv {

TObject::~TObject() = default;

}  // namespace cv
