// Start-up and shut-down of the runtime package's units, in dependency order.
// The package calls them when it is loaded and unloaded; tests call them
// directly. Start, stop and start again leaves every global as the first
// start left it.
#pragma once

namespace cv {

// Starts every unit in order; does nothing when already started.
void RuntimePackageStart();
// Stops every unit in reverse order; does nothing when not started.
void RuntimePackageStop();
bool RuntimePackageStarted();

// The start counter of a unit: Start answers true only when the unit was not
// running (the caller then starts it), Stop only when it was.
class TUnitStartCounter {
public:
    bool Start() {
        if (count_ > 0) return false;
        count_ = 1;
        return true;
    }
    bool Stop() {
        if (count_ == 0) return false;
        count_ = 0;
        return true;
    }
    bool Started() const { return count_ > 0; }

private:
    int count_ = 0;
};

}  // namespace cv
