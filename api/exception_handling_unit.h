// The crash reporter's events, written to the debug log. There is no crash
// reporter behind them on this platform: nothing installs a signal or
// terminate handler, writes a report file or sends anything. The exported
// functions hand every error they catch to the exception-notify event
// (CallGuarded, NoticeCaughtException).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// What the reporter does next, as the events number it.
enum TCrashReportAction : uint8_t {
    cra_show_error,       // 0
    cra_shown,            // 1
    cra_save_report,      // 2
    cra_saved,            // 3
    cra_send_email,       // 4: never carried out
    cra_sent,             // 5
    cra_spare6,           // 6
    cra_spare7,           // 7
    cra_quit,             // 8
};

struct TCrashReportOptions {
    std::u16string FModuleName;  // the module the error came from
    std::u16string FOutputPath;  // where a report would go
};

// The error as the events receive it.
struct TCrashReportRecord {
    std::u16string ErrorMessage;
    std::vector<std::u16string> ModulesList;
    TCrashReportOptions CurrentModuleOptions;
};

// The events the reporter calls; null when not installed.
struct TCrashReporterEvents {
    void (*OnExceptionNotify)(TCrashReportRecord& rec, bool& handle) = nullptr;
    void (*OnActionNotify)(TCrashReportRecord& rec, uint8_t action, bool& execute) = nullptr;
    void (*OnActionFailure)(TCrashReportRecord& rec, uint8_t action, bool& retry) = nullptr;
};
extern TCrashReporterEvents CrashReporterEvents;
// The reporter's options for this library: the module name and the output
// folder (the user's read/write folder at start-up).
extern TCrashReportOptions CrashReporterOptions;

// The folder a report would go to: the user's read/write folder.
std::u16string CrashReportOutputFolder();

// Sets the record's output folder to CrashReportOutputFolder, logs
// "Corvane Error noticed" and "Outputpath = <folder>", and sets handle.
void LogCrashReportNoticed(TCrashReportRecord& rec, bool& handle);
// Logs the action and lets it go on (execute true), except sending, which is
// refused (execute false, nothing logged).
void LogCrashReportAction(TCrashReportRecord& rec, uint8_t action, bool& execute);
// Logs "***" and the failed action as one line; retry is left alone.
void LogCrashReportFailure(TCrashReportRecord& rec, uint8_t action, bool& retry);

// For a catch handler at the library's boundary: logs "<where>: <message>",
// then hands the error to the exception-notify event. Never throws.
void NoticeCaughtException(std::u16string_view where, const std::exception_ptr& error) noexcept;

// Runs body(); when it throws anything, NoticeCaughtException(where, ...) and
// on_failure is the answer. The exported functions wrap their bodies in it.
template <class Result, class Body>
Result CallGuarded(std::u16string_view where, Result on_failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        NoticeCaughtException(where, std::current_exception());
        return on_failure;
    }
}
// The same for a body without an answer.
template <class Body>
void CallGuarded(std::u16string_view where, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        NoticeCaughtException(where, std::current_exception());
    }
}

// Start: the options point at the user's read/write folder and the three
// events are installed. Finish: logs "quitting exception_handling_unit",
// CR LF and 50 asterisks; the events and options are cleared.
void exception_handling_unit_initialization();
void exception_handling_unit_finalization();

}  // namespace cv
