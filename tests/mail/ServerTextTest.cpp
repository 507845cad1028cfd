/*
 * Checks the helpers that take server replies apart and make them fit to show: fields by number,
 * numbers from text, control characters blanked and socket error codes named. GetField gives an
 * answer even for a field the line lacks, so HasField is what tells a real field from the last one
 * repeated.
 */
#include <gtest/gtest.h>

#include <climits>

#include "mail/ServerText.h"
#include "mail/SocketErrorName.h"
#include "platform/ISocket.h"

namespace pelwick {
namespace {

struct FieldCase {
    const char* pszLine;
    int nField;
    const char* pszExpected;
};

TEST(GetField, SplitsAtSeparatorCrAndLf) {
    // Fields count from 0, and a CR or LF ends a field just as the separator does: in "a\nb c"
    // field 1 is b, not c.
    const FieldCase cases[] = {
        {"+OK 3 1240", 0, "+OK"},
        {"+OK 3 1240", 1, "3"},
        {"+OK 3 1240", 2, "1240"},
        {"+OK 3 1240", 5, "1240"},  // beyond the last field: the last again
        {"+OK", 1, "+OK"},
        {"one  two", 1, ""},  // two separators give an empty field
        {"one  two", 2, "two"},
        {"a b\r\n", 1, "b"},
        {"a\nb c", 1, "b"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.pszLine, c.nField, ' '), c.pszExpected)
            << "line '" << c.pszLine << "' field " << c.nField;
    }
}

TEST(HasField, OnlyFieldsTheLineHasAndNotTheLastAgain) {
    struct Case {
        const char* pszLine;
        int nField;
        bool bHas;
    };
    // A separator at the end still opens a field, so "a  " has fields 0, 1 and 2, the last two
    // empty. An empty line has one field, number 0.
    const Case cases[] = {
        {"+OK 3 1240", 0, true}, {"+OK 3 1240", 2, true}, {"+OK 3 1240", 3, false},
        {"1240", 2, false},      {"+OK 1240", 2, false},  {"", 0, true},
        {"", 1, false},          {"a  ", 2, true},  // empty fields count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasField(c.pszLine, c.nField, ' '), c.bHas)
            << "line '" << c.pszLine << "' field " << c.nField;
    }
}

TEST(ParseAtol, ReadsLikeAtolWithoutWrapping) {
    // Leading white space and one sign are accepted, reading stops at the first character that is
    // no digit, and text without a number gives 0. A number too large for a long stops at LONG_MAX
    // or LONG_MIN, a case in which atol itself is undefined.
    const std::pair<const char*, long> cases[] = {
        {"1234", 1234},      {"  42x", 42},    {"-7", -7},    {"+8", 8},
        {"octets", 0},       {"", 0},          {"\t\n 5", 5}, {"12 34", 12},
        {"99999999999999999999999", LONG_MAX}, {"-99999999999999999999999", LONG_MIN},
    };
    for (const auto& [pszText, nExpected] : cases) {
        EXPECT_EQ(ParseAtol(pszText), nExpected) << "'" << pszText << "'";
    }
}

TEST(MakeDisplaySafe, ControlCharactersAndEscapesNeverPass) {
    // Each control character becomes one question mark, so CR LF gives two. The text after the
    // escape character stays, but without it a terminal no longer takes "[2J" as a command.
    EXPECT_EQ(MakeDisplaySafe("-ERR bad\x1b[2J\r\nfake line\x07"), "-ERR bad?[2J??fake line?");
    EXPECT_EQ(MakeDisplaySafe("tab\there\x7f"), "tab?here?");
    // C2 9B is the UTF-8 form of U+009B, which some terminals read like ESC [. It is replaced as
    // one character although it takes two bytes. The literal is split so that the digits of 31m do
    // not join the hex escape.
    EXPECT_EQ(MakeDisplaySafe("csi\xc2\x9b" "31m"), "csi?31m");
    // Printable UTF-8 stays as it is.
    EXPECT_EQ(MakeDisplaySafe("J\xc3\xbcrgen \xe5\xb1\xb1"), "J\xc3\xbcrgen \xe5\xb1\xb1");
}

TEST(SocketErrorName, NamesKnownCodesOnly) {
    EXPECT_EQ(SocketErrorName(10061), "WSAECONNREFUSED");
    EXPECT_EQ(SocketErrorName(kSockETIMEDOUT), "WSAETIMEDOUT");
    EXPECT_EQ(SocketErrorName(10014), "WSAEFAULT");
    EXPECT_EQ(SocketErrorName(10093), "WSANOTINITIALISED");
    // A real Winsock code, but not among the names known here, so it gets the same text as 0.
    EXPECT_EQ(SocketErrorName(10053), "Don't know this error code");
    EXPECT_EQ(SocketErrorName(0), "Don't know this error code");
}

}  // namespace
}  // namespace pelwick
