// An environment variable set or unset for a while, put back afterwards.
#pragma once

#include <cstdlib>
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

}  // namespace cv::testing_support
