/*
 * Checks the two pure functions behind a tray icon: the picture number chosen for a mailbox state
 * and the tooltip text shown with it. Both are driven by tables of error state, count and expected
 * result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tray/TooltipText.h"
#include "tray/TrayPicture.h"

namespace pelwick::test {
namespace {

TEST(TrayPicture, ShowsTheCountUpToThePlusAndGreyOnError) {
    // Counts 0 to 9 map to 130 + count. Every other count, negative ones included, gives 140, and
    // an error gives 147 whatever the count.
    const struct {
        bool bError;
        int nCount;
        int nPicture;
    } cases[] = {
        {false, 0, 130},   {false, 1, 131},  {false, 9, 139},       {false, 10, 140},
        {false, 200, 140}, {false, -1, 140}, {false, INT_MIN, 140}, {false, INT_MAX, 140},
        {true, 0, 147},    {true, 5, 147},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayPicture(c.bError, c.nCount), c.nPicture)
            << "error " << c.bError << ", count " << c.nCount;
    }
}

TEST(TooltipText, NamesTheCountOrShowsTheErrorCutToTheTipField) {
    // Both long texts exceed the limit of 63 characters. With a name of 70 the count is cut away
    // entirely; the error text has 5 + 80 = 85.
    const std::string strLongName(70, 'n');
    const std::string strLongError = "-ERR " + std::string(80, 'e');
    const struct {
        std::string strName;
        bool bError;
        std::string strErrorText;
        int nCount;
        std::string strTip;
    } cases[] = {
        {"Home", false, "", 0, "Home: 0 messages waiting"},
        {"Home", false, "", 1, "Home: 1 messages waiting"},  // no singular
        {"Home", false, "stale text", 2, "Home: 2 messages waiting"},
        {"Home", true, "Socket Connect Failed", 2, "Socket Connect Failed"},
        {strLongName, false, "", 3, strLongName.substr(0, 63)},
        {"Home", true, strLongError, 0, strLongError.substr(0, 63)},
        {"", false, "", 4, ": 4 messages waiting"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeTooltipText(c.strName, c.bError, c.strErrorText, c.nCount), c.strTip);
    }
}

}  // namespace
}  // namespace pelwick::test
