/*
 * Checks the popup menus that CTrayMenus builds and the display text made from message headers.
 * The menu tests create numbered messages, pass them to a menu builder and flatten the returned
 * item tree into lines, so one comparison covers order, command numbers, graying and nesting. The
 * text tests feed single fields through the same display functions and compare the resulting
 * strings. Expected command numbers are written as literals, so renumbering a command means
 * changing them here too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray/CTrayMenus.h"
#include "tray/ShownText.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

CMsgHeader Header(const std::string& strFrom, const std::string& strSubject, int nSize = 100) {
    CMsgHeader header;
    header.m_strFrom = strFrom;
    header.m_strSubject = strSubject;
    header.m_nSize = nSize;
    return header;
}

// Message i is from "f<i>", has subject "s<i>" and size 10 + i, so a rendered row shows which
// message it came from: message 99 becomes "f99-s99 (109)" in the message list.
std::vector<CMsgHeader> Messages(int nCount) {
    std::vector<CMsgHeader> list;
    for (int i = 0; i < nCount; ++i) {
        list.push_back(Header("f" + std::to_string(i), "s" + std::to_string(i), 10 + i));
    }
    return list;
}

// A menu as lines: "text command", "text (grayed)", "---", submenu items indented.
void Render(const std::vector<CMenuItem>& items, const std::string& strIndent,
            std::vector<std::string>& lines) {
    for (const CMenuItem& item : items) {
        if (item.m_bSeparator) {
            lines.push_back(strIndent + "---");
            continue;
        }
        std::string strLine = strIndent + item.m_strText;
        // Command 0 means the item has no command of its own, as with the item that opens the
        // delete submenu, so no number is printed.
        if (item.m_nCommand != 0) strLine += " " + std::to_string(item.m_nCommand);
        if (item.m_bGrayed) strLine += " (grayed)";
        if (!item.m_subItems.empty()) strLine += " >";
        lines.push_back(strLine);
        // The recursion puts submenu rows straight below their parent, two spaces deeper. An item
        // without a submenu adds nothing here.
        Render(item.m_subItems, strIndent + "  ", lines);
    }
}

std::vector<std::string> Render(const std::vector<CMenuItem>& items) {
    std::vector<std::string> lines;
    Render(items, "", lines);
    return lines;
}

// The full command menu, with the two parts that vary passed in: the line that stops or resumes
// checking, and the one or more lines of the delete part.
std::vector<std::string> CommandMenuLines(const std::string& strChecking,
                                          const std::vector<std::string>& deleteLines) {
    std::vector<std::string> lines{"Compose a Mail Message 2005", "---", strChecking,
                                   "Check Mail One Time 2009", "---"};
    lines.insert(lines.end(), deleteLines.begin(), deleteLines.end());
    for (const char* psz : {"---", "Mailbox Settings 2212", "---", "Add Mailbox 2213", "Help 2001",
                            "---", "Exit 2002"}) {
        lines.push_back(psz);
    }
    return lines;
}

struct CCommandMenuCase {
    const char* pszName;
    bool bCheckingEnabled;
    int nMessages;
    std::vector<std::string> expected;
};

class CommandMenuTest : public ::testing::TestWithParam<CCommandMenuCase> {};

TEST_P(CommandMenuTest, ItemsInOrderWithTheCheckingItemAndTheDeleteSubmenu) {
    const CCommandMenuCase& c = GetParam();
    EXPECT_THAT(Render(CTrayMenus::CommandMenu(c.bCheckingEnabled, Messages(c.nMessages))),
                ElementsAreArray(c.expected));
}

// While checking is enabled the menu offers to stop it (2007), otherwise to resume it (2008).
// Delete rows count up from 2010, so the second message, f1, gets 2011.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandMenuTest,
    ::testing::Values(
        CCommandMenuCase{"EmptyWhileChecking", true, 0,
                         CommandMenuLines("Stop Checking Mail 2007",
                                          {"No Messages to Delete (grayed)"})},
        CCommandMenuCase{"EmptyWhileStopped", false, 0,
                         CommandMenuLines("Resume Checking Mail 2008",
                                          {"No Messages to Delete (grayed)"})},
        CCommandMenuCase{"TwoWaiting", true, 2,
                         CommandMenuLines("Stop Checking Mail 2007",
                                          {"Delete Message >", "  f0: s0 2010", "  f1: s1 2011"})}),
    [](const auto& info) { return info.param.pszName; });

TEST(MessageListTest, RowsThenTheSilencingItemOnlyWhenTheReminderRepeats) {
    EXPECT_THAT(Render(CTrayMenus::MessageList(Messages(2), false)),
                ElementsAre("f0-s0 (10) 2111", "f1-s1 (11) 2112"));
    EXPECT_THAT(Render(CTrayMenus::MessageList(Messages(2), true)),
                ElementsAre("f0-s0 (10) 2111", "f1-s1 (11) 2112", "---",
                            "Stop ringing until next new message 2214"));
    // With no messages the list is empty even though the reminder repeats: neither the separator
    // nor the silencing item appears alone. DeleteMenu returns no item at all, and the command
    // menu shows its grayed line in that case.
    EXPECT_THAT(CTrayMenus::MessageList({}, true), IsEmpty());
    EXPECT_EQ(CTrayMenus::DeleteMenu({}), std::nullopt);
}

// Both menus show at most 100 rows, numbered 0 to 99: 2111 + 99 = 2210 and 2010 + 99 = 2109. A
// 102nd list row would get 2212, which is already the number of Mailbox Settings.
TEST(MessageListTest, BothMessageMenusStopAtRow99) {
    const auto list = Messages(150);
    const std::vector<CMenuItem> rows = CTrayMenus::MessageList(list, false);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front().m_nCommand, 2111);
    EXPECT_EQ(rows.back().m_nCommand, 2210);
    EXPECT_EQ(rows.back().m_strText, "f99-s99 (109)");

    const std::vector<CMenuItem> deleteRows = CTrayMenus::DeleteMenu(list)->m_subItems;
    ASSERT_EQ(deleteRows.size(), 100u);
    EXPECT_EQ(deleteRows.front().m_nCommand, 2010);
    EXPECT_EQ(deleteRows.back().m_nCommand, 2109);
}

TEST(ShownTextTest, ServerFieldsAreMadeSafeForMenusAndTitles) {
    struct Case {
        const char* pszName;
        std::string strField;
        std::string strMenuText;
    };
    const std::string strLong(300, 'x');
    // "é" is two bytes; placed so that the cut would fall inside it.
    const std::string strAccents = std::string(199, 'a') + "\xC3\xA9" + "tail";
    // The limit is 200 bytes, followed by "...". In the last case the two-byte character would
    // take bytes 200 and 201, so the cut moves back to 199. A C1 control is two bytes in UTF-8 but
    // gives a single "?". The literal before "b" is split because b is a hex digit and would join
    // the escape.
    const Case cases[] = {
        {"plain", "Ann <ann@a.test>", "Ann <ann@a.test>"},
        {"escape sequence and line break", "a\x1B[2Jb\r\nc", "a?[2Jb??c"},
        {"C1 control as UTF-8", "a\xC2\x9B" "b", "a?b"},
        {"ampersand shows as itself", "R&D", "R&&D"},
        {"long field cut", strLong, std::string(200, 'x') + "..."},
        {"cut before a character it would split", strAccents, std::string(199, 'a') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(MenuItemText(c.strField), c.strMenuText);
    }
    EXPECT_EQ(CTrayMenus::DeleteRowText(Header("A&B", "x\ty")), "A&&B: x?y");
    // A negative size is printed as it stands, and an empty subject keeps the dash.
    EXPECT_EQ(CTrayMenus::ListRowText(Header("a", "", -1)), "a- (-1)");
}

// Unlike menu text, a window title keeps a single ampersand. Each double quote becomes one space,
// and an empty subject still leaves both joining spaces, giving "a  c".
TEST(ShownTextTest, ReadWindowTitleJoinsFromSubjectAndDateWithQuotesMadeSpaces) {
    struct Case {
        const char* pszFrom;
        const char* pszSubject;
        const char* pszDate;
        const char* pszTitle;
    };
    const Case cases[] = {
        {"a", "b", "c", "a b c"},
        {"a", "", "c", "a  c"},
        {"\"Ann\" <ann@a.test>", "say \"hi\"", "Mon", " Ann  <ann@a.test> say  hi  Mon"},
        {"a\x1B", "b", "c&d", "a? b c&d"},
    };
    for (const Case& c : cases) {
        CMsgHeader header = Header(c.pszFrom, c.pszSubject);
        header.m_strDate = c.pszDate;
        EXPECT_EQ(ReadWindowTitle(header), c.pszTitle);
    }
}

}  // namespace
}  // namespace pelwick::test
