// Start-up and shut-down of a package's units, in dependency order. Each
// package runs one ordered table of its units when it is loaded and
// unloaded; tests call the start and stop directly. Start, stop and start
// again leaves every global as the first start left it.
#pragma once

#include <span>

namespace cv {

// Starts every unit of the runtime package in order; does nothing when already started.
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

struct TUnitSteps {
    void (*start)();  // nullptr: nothing to start
    void (*stop)();   // nullptr: nothing to stop
};

// A package's units in dependency order: each starts after the units it uses
// and stops before them.
class TUnitTable {
public:
    constexpr explicit TUnitTable(std::span<const TUnitSteps> units) : units_(units) {}

    // Starts the units in order; does nothing when already started. When a
    // unit's start fails, the units started before it stop in reverse order,
    // the table stays stopped and the failure passes on.
    void Start() {
        if (!counter_.Start()) return;
        auto unit = units_.begin();
        try {
            for (; unit != units_.end(); ++unit)
                if (unit->start != nullptr) unit->start();
        } catch (...) {
            while (unit != units_.begin()) {
                --unit;
                if (unit->stop != nullptr) unit->stop();
            }
            counter_.Stop();
            throw;
        }
    }
    // Stops them in reverse order; does nothing when not started.
    void Stop() {
        if (!counter_.Stop()) return;
        for (auto unit = units_.rbegin(); unit != units_.rend(); ++unit)
            if (unit->stop != nullptr) unit->stop();
    }
    bool Started() const { return counter_.Started(); }

private:
    std::span<const TUnitSteps> units_;
    TUnitStartCounter counter_;
};

// The entry object of a shared library: one static instance in the file of
// <folder>/package/, which is linked after the units, so it is constructed
// after their static objects and destroyed before them. A start that fails
// while the library loads leaves the package stopped (its Started answers
// false) instead of ending the process.
template <void (*Start)(), void (*Stop)()>
struct TPackageEntry {
    TPackageEntry() noexcept {
        try {
            Start();
        } catch (...) {
        }
    }
    ~TPackageEntry() { Stop(); }
    TPackageEntry(const TPackageEntry&) = delete;
    TPackageEntry& operator=(const TPackageEntry&) = delete;
};

}  // namespace cv
