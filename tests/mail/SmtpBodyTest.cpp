/*
 * Checks how a message body becomes what SMTP sends: line ends turn into CR LF, a line that starts
 * with a dot gets a second one, and lines that are too long are split. Each row holds a body and
 * the exact bytes expected. The steps affect each other, so the second table puts dots and a
 * two-byte character right where a split falls.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/SmtpBody.h"

namespace pelwick {
namespace {

// The longest line that passes unsplit; its CR LF is not counted. The rows below that use 996 and
// 997 letters rely on the limit being 998.
const std::string kLine998(kMaxSmtpLineLength, 'a');

TEST(SmtpBodyTest, LineEndsBecomeCrLfAndDotsAreStuffed) {
    struct CCase {
        const char* pszName;
        std::string strBody;
        std::string strWire;
    };
    // CR LF together is one line end, and so is a CR or an LF alone: "a\r\r\nb" has two, which
    // leaves an empty line between a and b. A body without a final line end does not get one
    // added.
    const CCase cases[] = {
        {"empty", "", ""},
        {"plain lines", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"no final line end", "a\r\nb", "a\r\nb"},
        {"a line of one dot", "a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n"},
        {"a line starting with a dot", ".x\r\n", "..x\r\n"},
        {"dots elsewhere", "x.y.\r\n", "x.y.\r\n"},
        {"last line a dot", "a\r\n.", "a\r\n.."},
        {"bare LF", "a\nb\n", "a\r\nb\r\n"},
        {"bare CR", "a\rb\r", "a\r\nb\r\n"},
        {"CR before CR LF", "a\r\r\nb", "a\r\n\r\nb"},
        {"dot after a bare LF", "a\n.\n", "a\r\n..\r\n"},
        {"empty lines", "\r\n\n\r\n", "\r\n\r\n\r\n"},
    };
    for (const CCase& body : cases) {
        SCOPED_TRACE(body.pszName);
        EXPECT_EQ(MakeSmtpBody(body.strBody), body.strWire);
    }
}

TEST(SmtpBodyTest, LongLinesAreSplitWithNothingLost) {
    struct CCase {
        const char* pszName;
        std::string strBody;
        std::string strWire;
    };
    const std::string strTwoByte = "\xC3\xA9";  // U+00E9 in UTF-8
    // In the row that starts with a dot, the dot and 997 letters fill 998 bytes, so the added dot
    // pushes the last letter onto the next line, leaving 2 dots and 996 letters. In the character
    // row 997 letters leave one byte free, so the two-byte character moves on whole.
    const CCase cases[] = {
        {"at the limit", kLine998 + "\r\n", kLine998 + "\r\n"},
        {"one over", kLine998 + "b\r\n", kLine998 + "\r\nb\r\n"},
        {"two and a bit", kLine998 + kLine998 + "bc", kLine998 + "\r\n" + kLine998 + "\r\nbc"},
        // The added dot counts: the line on the wire stays within the limit.
        {"starting with a dot", "." + kLine998.substr(1) + "\r\n",
         ".." + kLine998.substr(1, 996) + "\r\na\r\n"},
        // A piece that the split makes start with a dot is stuffed too.
        {"dot after the split", kLine998 + ".b\r\n", kLine998 + "\r\n..b\r\n"},
        {"never inside a character", kLine998.substr(1) + strTwoByte + "\r\n",
         kLine998.substr(1) + "\r\n" + strTwoByte + "\r\n"},
    };
    for (const CCase& body : cases) {
        SCOPED_TRACE(body.pszName);
        EXPECT_EQ(MakeSmtpBody(body.strBody), body.strWire);
    }
}

}  // namespace
}  // namespace pelwick
