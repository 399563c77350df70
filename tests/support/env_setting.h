// An environment variable set or unset for a while, put back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace cv::testing_support {

class TEnvSetting {
public:
    // value nullptr: unset.
    TEnvSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~TEnvSetting() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }
    TEnvSetting(const TEnvSetting&) = delete;
    TEnvSetting& operator=(const TEnvSetting&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The local time zone fixed for a while (a POSIX TZ value such as "UTC0" or
// "<+1345>-13:45" needs no zone database), put back afterwards.
class TTimeZoneSetting {
public:
    explicit TTimeZoneSetting(const char* zone) : tz_("TZ", zone) { ::tzset(); }

private:
    // Members go in reverse order: TZ is put back first, then read again.
    struct TReread {
        ~TReread() { ::tzset(); }
    } reread_;
    TEnvSetting tz_;
};

}  // namespace cv::testing_support
