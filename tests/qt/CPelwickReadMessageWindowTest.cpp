/*
 * Opens read windows through the fixture and checks what they show, what their buttons do and
 * which calls reach m_actions. Open() makes a window and returns it as the newest one; the tests
 * then find its widgets by object name, click or type into them, and compare the recorded calls.
 * Tests that close a window hold it in a QPointer, because the object may be gone afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "qt/CModalAnswerer.h"
#include "qt/MessageWindowFixture.h"
#include "tray/ShownText.h"
#include "windows/qt/CPelwickView.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Comes back in the recorded calls, as in "Delete 7" and "Closed 7".
constexpr std::uint64_t kDocument = 7;

class ReadMessageWindowTest : public MessageWindowFixture {
protected:
    // Uses EXPECT_TRUE because gtest's ASSERT macros need a void function; Newest() therefore runs
    // even when opening failed.
    CMessageFrame& Open(const CMailMessage& message, std::uint64_t nDocument = kDocument) {
        EXPECT_TRUE(m_windows.OpenReadWindow(nDocument, message, ReadWindowTitle(message.m_header), m_actions));
        return Newest();
    }
    static QPlainTextEdit* View(QWidget& window) { return Find<QPlainTextEdit>(window, "messageText"); }
    static void Click(QWidget& window, const char* pszButton) { Find<QPushButton>(window, pszButton)->click(); }
};

TEST_F(ReadMessageWindowTest, ShowsTheSubjectAloneTheWholeTextAndTheCaption) {
    CMessageFrame& window = Open(Retrieved());
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_EQ(window.windowTitle(), "Pelwick - Ann <ann@example.org> Lunch Mon, 1 Jan 2024 12:00:00 +0000");
    EXPECT_EQ(Field(window, "subject"), "Lunch");
    EXPECT_TRUE(Find<QLineEdit>(window, "subject")->isReadOnly());
    EXPECT_EQ(View(window)->toPlainText(),
              "From: Ann <ann@example.org>\nSubject: Lunch\n\nAt noon?\nAnn\n");
    EXPECT_FALSE(View(window)->isReadOnly());
    EXPECT_FALSE(Find<QPushButton>(window, "helpButton")->isEnabled());
}

TEST_F(ReadMessageWindowTest, ServerTextShowsAsItsCharactersNeverAsMarkup) {
    CMailMessage message = Retrieved();
    // The escape character must come out as "?", while the tags and "[*]" stay as they are.
    message.m_header.m_strSubject = "<i>sale</i> [*] \x1b[31mred";
    // The CRLF at the end becomes a single newline in the view's plain text.
    message.m_strText = "<b>bold</b> &amp; <a href=\"x\">link</a>\r\n";
    CMessageFrame& window = Open(message);
    EXPECT_EQ(View(window)->toPlainText(), "<b>bold</b> &amp; <a href=\"x\">link</a>\n");
    EXPECT_EQ(Field(window, "subject"), "<i>sale</i> [*] ?[31mred");
    // What the desktop shows, after Qt's own use of "[*]".
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_EQ(window.windowHandle()->title().toStdString(),
              "Pelwick - Ann <ann@example.org> <i>sale</i> [*] ?[31mred Mon, 1 Jan 2024 12:00:00 +0000");
}

TEST_F(ReadMessageWindowTest, DeleteGoesToTheMailboxThenTheWindowCloses) {
    QPointer<CMessageFrame> pWindow = &Open(Retrieved());
    Click(*pWindow, "deleteButton");
    EXPECT_TRUE(IsGone(pWindow));
    // The order matters: the mailbox gets the delete before the window reports that it closed.
    EXPECT_THAT(m_actions.Calls(), ElementsAre("Delete 7", "Closed 7"));
}

TEST_F(ReadMessageWindowTest, DeleteInAWindowThatNamesNoMessageOnlyCloses) {
    // Document 0 names no message, so neither a delete nor a close is recorded although the window
    // goes.
    QPointer<CMessageFrame> pWindow = &Open(Retrieved(), 0);
    Click(*pWindow, "deleteButton");
    EXPECT_TRUE(IsGone(pWindow));
    EXPECT_THAT(m_actions.Calls(), IsEmpty());
}

TEST_F(ReadMessageWindowTest, EveryWayOfClosingAsksNothingEvenAfterAnEdit) {
    const std::pair<const char*, std::function<void(CMessageFrame&)>> ways[] = {
        {"Close button", [](CMessageFrame& window) { Click(window, "closeButton"); }},
        {"File Close", [](CMessageFrame& window) { window.Action(CMessageFrame::kFileClose)->trigger(); }},
        {"the window's frame", [](CMessageFrame& window) { window.close(); }},
    };
    for (const auto& [pszWay, fnClose] : ways) {
        SCOPED_TRACE(pszWay);
        QPointer<CMessageFrame> pWindow = &Open(Retrieved(), kDocument);
        // Without an edit there would be nothing to ask about, and a silent close would prove
        // little.
        QTest::keyClicks(View(*pWindow), "edited ");
        // Closes a modal window that should not appear, so that a prompt fails the test through
        // Answered() instead of blocking it.
        CModalAnswerer answerer([](QWidget* pModal) { pModal->close(); });
        fnClose(*pWindow);
        EXPECT_TRUE(IsGone(pWindow));
        EXPECT_FALSE(answerer.Answered());
    }
    // The recorder is shared by the three rounds, so each way of closing adds exactly one entry.
    EXPECT_THAT(m_actions.Calls(), ElementsAre("Closed 7", "Closed 7", "Closed 7"));
    EXPECT_THAT(m_dialogs.Boxes(), IsEmpty());
}

TEST_F(ReadMessageWindowTest, ReplyQuotesTheMessageAsRetrievedNotAsEdited) {
    CMessageFrame& read = Open(Retrieved());
    QTest::keyClicks(View(read), "typed into the read window ");
    Click(read, "replyButton");
    // The read window stays open beside the reply, which makes two; Newest() is then the reply.
    ASSERT_EQ(OpenCount(), 2u);
    CMessageFrame& reply = Newest();
    EXPECT_EQ(reply.objectName(), "composeWindow");
    EXPECT_TRUE(reply.isWindow());
    EXPECT_TRUE(reply.isVisible());
    EXPECT_EQ(reply.windowTitle(), "New Message - ");
    EXPECT_EQ(Field(reply, "to"), "Ann <ann@example.org>");
    EXPECT_EQ(Field(reply, "from"), "<me@example.org>");
    EXPECT_EQ(Field(reply, "subject"), "Re: Lunch");
    EXPECT_EQ(Field(reply, "cc"), "");
    // The quote covers the header lines too, marks the empty line as "> ", and has none of the
    // words typed above.
    EXPECT_EQ(Find<QPlainTextEdit>(reply, "messageText")->toPlainText(),
              "> From: Ann <ann@example.org>\n> Subject: Lunch\n> \n> At noon?\n> Ann\n");
    EXPECT_TRUE(read.isVisible());
}

}  // namespace
}  // namespace pelwick::test
