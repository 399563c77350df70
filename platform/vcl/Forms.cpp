#include "platform/vcl/Forms.h"

namespace cv {

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() = default;

}  // namespace cv
