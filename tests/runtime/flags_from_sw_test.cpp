#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/SysUtils.h"
#include "runtime/lists/Useful_Classes.h"

using namespace cv;

namespace {

constexpr int L = 1, R = 2, C = 4, A = 8;  // bounds left/right, case, avoid

TMySearchFlags FlagsOf(int bits) {
    TMySearchFlags f;
    if (bits & L) f.Include(myLeftBounded);
    if (bits & R) f.Include(myRightBounded);
    if (bits & C) f.Include(myCaseIsSensitive);
    if (bits & A) f.Include(mySW_To_Avoid);
    return f;
}

}  // namespace

TEST(FlagsFromSW, MarkersTable) {
    struct Case {
        std::u16string typed, left;
        int flags;
    };
    const Case cases[] = {
        {u"", u"", L | R},
        {u"walk", u"walk", L | R},
        {u"*walk*", u"walk", 0},
        {u"walk*", u"walk", L},
        {u"*walk", u"walk", R},
        {u"==Walk==", u"Walk", L | R | C},
        {u"==a==", u"a", L | R | C},
        // Four characters or fewer between the pairs' ends leave nothing.
        {u"==", u"", L | R | C},
        {u"===", u"", L | R | C},
        {u"====", u"", L | R | C},
        // No closing pair: nothing is taken, and the tilde/asterisk tests are not tried.
        {u"==Walk", u"==Walk", L | R},
        {u"==~Walk", u"==~Walk", L | R},
        // The trailing asterisk is read after the case pairs are gone.
        {u"==word*==", u"word", L | C},
        {u"==*==", u"", L | C},
        {u"~", u"", L | R | A},
        {u"~word*", u"word", L | A},
        {u"~~x", u"~x", L | R | A},
        // Only the first start test applies.
        {u"*~word", u"~word", R},
        {u"*==a==", u"==a==", R},
        {u"**", u"", 0},
        {u"*", u"", R},
        {u"~*", u"", L | A},
        // Markers inside the word are not markers.
        {u"a*b~c==", u"a*b~c==", L | R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UTF8Encode(c.typed));
        std::u16string s = c.typed;
        const TMySearchFlags flags = FlagsFromSW(s);
        EXPECT_EQ(UTF8Encode(s), UTF8Encode(c.left));
        EXPECT_EQ(flags.bits[0], FlagsOf(c.flags).bits[0]);
    }
}
