#include "platform/vcl/Forms.h"

namespace cv {

TForm::TForm(TComponent* owner) : TComponent(owner) {}

TForm::~TForm() = default;

TCustomFrame::TCustomFrame(TComponent* owner) : TComponent(owner) {}

TCustomFrame::~TCustomFrame() = default;

}  // namespace cv
