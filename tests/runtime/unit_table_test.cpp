// A package's ordered table of units: a failing start is undone and never
// ends the process that loads the package.
#include "runtime/records/runtime_startup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace cv;

namespace {

std::string trail;
bool second_fails = true;

void StartA() { trail += "+a"; }
void StopA() { trail += "-a"; }
void StartB() {
    if (second_fails) throw std::runtime_error("no settings buffer");
    trail += "+b";
}
void StopB() { trail += "-b"; }
void StartC() { trail += "+c"; }
void StopC() { trail += "-c"; }

constexpr TUnitSteps kUnits[] = {{StartA, StopA}, {nullptr, StopB}, {StartB, nullptr}, {StartC, StopC}};

TUnitTable table{kUnits};

void Start() { table.Start(); }
void Stop() { table.Stop(); }

}  // namespace

TEST(UnitTable, AFailedStartStopsTheUnitsBeforeItAndCanBeRetried) {
    trail.clear();
    second_fails = true;
    EXPECT_THROW(table.Start(), std::runtime_error);
    EXPECT_EQ(trail, "+a-b-a");
    EXPECT_FALSE(table.Started());
    table.Stop();  // nothing is running
    EXPECT_EQ(trail, "+a-b-a");

    trail.clear();
    second_fails = false;
    table.Start();
    EXPECT_TRUE(table.Started());
    table.Stop();
    EXPECT_EQ(trail, "+a+b+c-c-b-a");
}

// As a library's entry object: the load goes on, the package stays stopped.
TEST(UnitTable, APackageWhoseStartFailsLoadsStopped) {
    trail.clear();
    second_fails = true;
    {
        EXPECT_NO_THROW((TPackageEntry<Start, Stop>()));
        EXPECT_FALSE(table.Started());
    }
    EXPECT_EQ(trail, "+a-b-a");
    second_fails = false;
}
