/*
 * Sets up the crash reporter's options and three event callbacks at initialization, and turns a
 * caught exception into a log line plus a crash-reporter notice. NoticeCaughtException builds a
 * record from the exception and the current options and hands it to OnExceptionNotify, which here
 * sets the record's output folder and marks it handled. The action and failure callbacks write one
 * log line per reporter step when logging is on. Finalization logs, then resets both globals.
 */
#include "api/exception_handling_unit.h"

#include "corpus/input/corv_minimal.h"
#include "platform/vcl/SysUtils.h"
#include "runtime/files/file_utils_paths.h"
#include "runtime/identity/logging_utilities.h"
#include "runtime/identity/my_types.h"
#include "runtime/records/wdef.h"

namespace cv {

namespace {

void Log(const std::u16string& text) {
    if (keeping_log) AddToLogFile(text);
}

// The report file a save would name: the folder, a delimiter, and the
// module's file name with the extension ".elf".
std::u16string ReportFileName(const TCrashReportOptions& options) {
    std::u16string folder = options.FOutputPath;
    // A delimiter is added only to a non-empty folder that lacks one: folder /out and module
    // /lib/tool.so give /out/tool.elf, while an empty folder gives tool.elf alone.
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
    const std::u16string& module = options.FModuleName;
    const size_t slash = module.rfind(u'/');
    return folder + ChangedFileExt(slash == std::u16string::npos ? module : module.substr(slash + 1), u".elf");
}

}  // namespace


TCrashReporterEvents CrashReporterEvents;
TCrashReportOptions CrashReporterOptions;

// Read at each call, so a change to the user folder after start is picked up by later notices.
std::u16string CrashReportOutputFolder() { return Global_user_ReadWrite_folder; }

void LogCrashReportNoticed(TCrashReportRecord& rec, bool& handle) {
    rec.CurrentModuleOptions.FOutputPath = CrashReportOutputFolder();
    if (keeping_log) {
        AddToLogFile(u"Corvane Error noticed");
        AddToLogFile(u"Outputpath = " + rec.CurrentModuleOptions.FOutputPath);
    }
    handle = true;
}

void LogCrashReportAction(TCrashReportRecord& rec, uint8_t action, bool& execute) {
    // An e-mail send is refused and not logged; every other action is allowed to run.
    if (action == cra_send_email) {
        execute = false;
        return;
    }
    execute = true;
    switch (action) {
        case cra_show_error:
            // Modules are numbered from 1 in the log.
            for (size_t i = 0; i < rec.ModulesList.size(); ++i)
                Log(u"Module " + AsciiToString(std::to_string(i + 1)) + u": " + rec.ModulesList[i]);
            Log(u"Showing error");
            break;
        case cra_shown: Log(u"finished showing"); break;
        case cra_save_report: Log(u"Saving error in " + ReportFileName(rec.CurrentModuleOptions)); break;
        case cra_saved: Log(u"Saved"); break;
        case cra_sent: Log(u"Sent email"); break;
        case cra_quit: Log(u"Quitting"); break;
        default: break;
    }
}

void LogCrashReportFailure(TCrashReportRecord&, uint8_t action, bool&) {
    if (!keeping_log) return;
    // One entry, so that no line prefix comes between "***" and the text.
    std::u16string_view what;
    switch (action) {
        case cra_show_error: what = u"Failed to show"; break;
        case cra_shown: what = u"Failed to complete showing"; break;
        case cra_save_report: what = u"Failed to save"; break;
        case cra_saved: what = u"Failed to complete save"; break;
        case cra_send_email: what = u"Failed to send"; break;
        case cra_sent: what = u"Failed to complete send"; break;
        case cra_quit: what = u"Failed to quit"; break;
        // An action not listed here logs just the three asterisks.
        default: break;
    }
    AddToLogFile(u"***" + std::u16string(what));
}

void NoticeCaughtException(std::u16string_view where, const std::exception_ptr& error) noexcept {
    try {
        TCrashReportRecord rec;
        rec.ErrorMessage = ExceptionText(error);
        rec.CurrentModuleOptions = CrashReporterOptions;
        Log(std::u16string(where) + u": " + rec.ErrorMessage);
        bool handle = false;
        // Without a callback, as after finalization, the exception is only logged; the handle flag
        // the callback sets is not read afterwards.
        if (CrashReporterEvents.OnExceptionNotify) CrashReporterEvents.OnExceptionNotify(rec, handle);
    } catch (...) {
        // Reporting must not fail the export: a failed log write is dropped.
    }
}

void exception_handling_unit_initialization() {
    CrashReporterOptions.FModuleName = GetShortToolFilename(tt_API_tool);
    CrashReporterOptions.FOutputPath = CrashReportOutputFolder();
    CrashReporterEvents.OnExceptionNotify = LogCrashReportNoticed;
    CrashReporterEvents.OnActionNotify = LogCrashReportAction;
    CrashReporterEvents.OnActionFailure = LogCrashReportFailure;
}

void exception_handling_unit_finalization() {
    Log(u"quitting exception_handling_unit\r\n" + std::u16string(50, u'*'));
    // Cleared after the log line, so a later NoticeCaughtException reaches no callback and only
    // logs.
    CrashReporterEvents = {};
    CrashReporterOptions = {};
}

}  // namespace cv
