#include "corpus/input/warning_dialogs.h"

#include "platform/vcl/Format.h"
#include "runtime/identity/myKpSmall.h"
#include "runtime/records/wdef.h"
#include "suite/runtimepack2/Dont_remind_me_dlg.h"

namespace cv {

namespace {

// Keeps Global_ErrorMessageBusy set while a dialog with a heading is shown.
class TErrorMessageBusyScope {
public:
    TErrorMessageBusyScope() {
        WaitedFor(Global_ErrorMessageBusy, 5);
        Global_ErrorMessageBusy = true;
    }
    ~TErrorMessageBusyScope() { Global_ErrorMessageBusy = false; }
    TErrorMessageBusyScope(const TErrorMessageBusyScope&) = delete;
    TErrorMessageBusyScope& operator=(const TErrorMessageBusyScope&) = delete;
};

}  // namespace

void WarnProblemWithRecommendation(HWND form, const std::u16string& problem, const std::u16string& recommendation,
                                   int32_t help_context) {
    TErrorMessageBusyScope busy;
    FormCentredMessageDlg(form, problem, Format(u"Recommendation: %s", {recommendation}), mtWarning,
                          MsgDlgButtons({mbOK, mbCancel, mbHelp}), mbOK, help_context, &Global_TimedOut,
                          Global_HelpProc, 10, true);
}

}  // namespace cv
