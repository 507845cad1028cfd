/*
 * Opens compose windows through the shared fixture, works them by typing and clicking, and checks
 * the fields, the message handed over for sending and whether the window is still there. Open and
 * Typed supply the window; a test then presses Send or Close, or closes the frame itself.
 * m_actions sets the result of a send and keeps what was sent, and m_dialogs keeps the message
 * boxes shown. A successful send destroys the window, so a test that looks at it afterwards holds
 * a QPointer or makes the send fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "qt/CModalAnswerer.h"
#include "qt/MessageWindowFixture.h"
#include "windows/CPelwickDoc.h"
#include "windows/qt/CPelwickComposeView.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ComposeWindowTest : public MessageWindowFixture {
protected:
    CMessageFrame& Open(const CMailMessage& start) {
        // EXPECT, since ASSERT needs a function returning void: a failed opening is recorded and
        // the test goes on to Newest.
        EXPECT_TRUE(m_windows.OpenComposeWindow(start, m_actions));
        return Newest();
    }
    static CPelwickComposeView* View(QWidget& window) { return Find<CPelwickComposeView>(window, "messageText"); }
    // Key clicks add to what the field already holds, where setText would replace it.
    static void Type(QWidget& window, const char* pszField, const char* pszText) {
        QTest::keyClicks(Find<QLineEdit>(window, pszField), QString::fromUtf8(pszText));
    }
    static void Send(QWidget& window) { Find<QPushButton>(window, "sendButton")->click(); }
    // A new message from the tray, as a user fills it in.
    CMessageFrame& Typed() {
        CMailMessage start;
        start.m_header.m_strReturnEmail = "me@example.org";
        start.m_header.m_strReturnName = "Me";
        CMessageFrame& window = Open(start);
        Type(window, "to", "ann@example.org");
        Type(window, "subject", "Lunch");
        Type(window, "cc", "bob@example.org");
        View(window)->setPlainText(QStringLiteral("At noon?\nMe"));
        return window;
    }
};

// From shows the return address in angle brackets without the return name, so "Me" does not appear
// and a missing address leaves "<>".
TEST_F(ComposeWindowTest, EachOpeningFillsTheBarAsItsMessageSays) {
    CMailMessage tray;
    tray.m_header.m_strReturnEmail = "me@example.org";
    tray.m_header.m_strReturnName = "Me";
    CMailMessage trayWithoutAddress;
    trayWithoutAddress.m_header.m_strReturnName = "Me";
    // Built by the document class and not by hand, so the reply row covers what MakeReply yields
    // as well as how the window shows it: two quoted header lines, a quoted empty line, then the
    // quoted text.
    const CMailMessage reply = CPelwickDoc(Retrieved()).MakeReply();
    struct Case {
        const char* pszOpening;
        CMailMessage start;
        const char *pszTo, *pszSubject, *pszFrom, *pszText;
    };
    const Case cases[] = {
        {"tray compose", tray, "", "", "<me@example.org>", ""},
        {"tray compose, no return address", trayWithoutAddress, "", "", "<>", ""},
        {"New Message", CMailMessage(), "", "", "<>", ""},
        // The answered sender as received, and no Cc although it had one.
        {"reply", reply, "Ann <ann@example.org>", "Re: Lunch", "<me@example.org>",
         "> From: Ann <ann@example.org>\n> Subject: Lunch\n> \n> At noon?\n> Ann\n"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the rows share the same checks.
        SCOPED_TRACE(c.pszOpening);
        CMessageFrame& window = Open(c.start);
        EXPECT_TRUE(window.isWindow());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "New Message - ");
        EXPECT_EQ(Field(window, "to"), c.pszTo);
        EXPECT_EQ(Field(window, "subject"), c.pszSubject);
        EXPECT_EQ(Field(window, "cc"), "");
        EXPECT_EQ(Field(window, "from"), c.pszFrom);
        EXPECT_EQ(View(window)->toPlainText().toStdString(), c.pszText);
    }
}

TEST_F(ComposeWindowTest, TheBarShowsItsLabelsAndButtons) {
    CMessageFrame& window = Open(CMailMessage());
    std::vector<std::string> labels;
    for (const QLabel* pLabel : window.findChildren<QLabel*>()) {
        // Labels without a buddy are skipped. The others are joined with the object name of their
        // field, so "To:" tied to the field "to" gives "To:to", and a label tied to the wrong
        // field fails as a wrong text would.
        if (pLabel->buddy() != nullptr)
            labels.push_back(pLabel->text().toStdString() + pLabel->buddy()->objectName().toStdString());
    }
    EXPECT_THAT(labels, ElementsAre("To:to", "Subject:subject", "CC:cc", "From:from"));
    EXPECT_EQ(Find<QPushButton>(window, "sendButton")->text(), "Send");
    EXPECT_EQ(Find<QPushButton>(window, "closeButton")->text(), "Close");
    EXPECT_EQ(Find<QPushButton>(window, "helpButton")->text(), "Help");
    EXPECT_FALSE(Find<QPushButton>(window, "helpButton")->isEnabled());
}

TEST_F(ComposeWindowTest, SendCollectsTheFieldsAndTheLinesAndClosesWhenTheServerTookIt) {
    CMailMessage start = Retrieved();
    // The QPointer turns null when the window is deleted, so it can still be asked about after
    // Send has closed the window.
    QPointer<CMessageFrame> pWindow = &Open(CPelwickDoc(start).MakeReply());
    Find<QLineEdit>(*pWindow, "from")->setText(QStringLiteral("Me <me@example.org>"));
    Type(*pWindow, "cc", "carol@example.org");
    View(*pWindow)->setPlainText(QStringLiteral("Yes.\n\nMe"));
    Send(*pWindow);
    // ASSERT, because the next line takes the first element.
    ASSERT_EQ(m_actions.Sent().size(), 1u);
    const CMailMessage& sent = m_actions.Sent()[0];
    EXPECT_EQ(sent.m_header.m_strTo, "Ann <ann@example.org>");
    EXPECT_EQ(sent.m_header.m_strFrom, "Me <me@example.org>");
    EXPECT_EQ(sent.m_header.m_strSubject, "Re: Lunch");
    EXPECT_EQ(sent.m_header.m_strCc, "carol@example.org");
    // Three lines, "Yes.", "" and "Me", each get CR LF, the last one too, although the control's
    // text has no newline at its end.
    EXPECT_EQ(sent.m_strText, "Yes.\r\n\r\nMe\r\n");
    // What the bar does not show is carried unchanged.
    EXPECT_EQ(sent.m_header.m_strDate, start.m_header.m_strDate);
    EXPECT_EQ(sent.m_header.m_nIndex, start.m_header.m_nIndex);
    EXPECT_EQ(sent.m_header.m_strReturnEmail, start.m_header.m_strReturnEmail);
    EXPECT_TRUE(IsGone(pWindow));
    EXPECT_THAT(m_dialogs.Boxes(), IsEmpty());
    EXPECT_THAT(m_actions.Calls(), ElementsAre("Send"));
}

// An empty control still counts as one line, so the text sent is that line's CR LF and not an
// empty string.
TEST_F(ComposeWindowTest, AnEmptyTextIsSentAsOneEmptyLine) {
    Send(Open(CMailMessage()));
    ASSERT_EQ(m_actions.Sent().size(), 1u);
    EXPECT_EQ(m_actions.Sent()[0].m_strText, "\r\n");
}

TEST_F(ComposeWindowTest, TheUserSeesTheSendUnderWay) {
    CMessageFrame& window = Typed();
    auto* pPane = Find<QLabel>(window, "messagePane");
    bool bBusyCursor = false;
    QString strPaneDuring;
    // The callback looks at the cursor and the pane while the send is running, since both are back
    // to normal once it returns. It writes to locals by reference, which outlive the click below.
    m_actions.DuringSend([&] {
        bBusyCursor = QApplication::overrideCursor() != nullptr &&
                      QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        strPaneDuring = pPane->text();
    });
    // A refused send keeps the window open, so pPane is still valid for the last check.
    m_actions.SetSendResult(0);
    Send(window);
    EXPECT_TRUE(bBusyCursor);
    EXPECT_EQ(strPaneDuring, "Sending the message...");
    // No override cursor may be left after a failed send, or the whole application would go on
    // showing the wait cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pPane->text(), "Ready");
}

// The first attempt is recorded although it was refused, so the second message is at index 1. Its
// subject is "Lunch today", which shows that the fields are read again at each send.
TEST_F(ComposeWindowTest, ARefusedSendKeepsEverythingAsTypedAndSendingAgainCollectsAnew) {
    QPointer<CMessageFrame> pWindow = &Typed();
    m_actions.SetSendResult(0);
    Send(*pWindow);
    ASSERT_EQ(m_dialogs.Boxes().size(), 1u);
    EXPECT_EQ(m_dialogs.Boxes()[0].strText, "Message was not sent!");
    EXPECT_EQ(m_dialogs.Boxes()[0].strCaption, "pelwick");
    EXPECT_EQ(m_dialogs.Boxes()[0].buttons, MessageButtons::Ok);
    ASSERT_FALSE(IsGone(pWindow));
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(Field(*pWindow, "to"), "ann@example.org");
    EXPECT_EQ(Field(*pWindow, "subject"), "Lunch");
    EXPECT_EQ(Field(*pWindow, "cc"), "bob@example.org");
    EXPECT_EQ(Field(*pWindow, "from"), "<me@example.org>");
    EXPECT_EQ(View(*pWindow)->toPlainText(), "At noon?\nMe");

    // Typed after the "Lunch" that the refused send left in the field.
    Type(*pWindow, "subject", " today");
    m_actions.SetSendResult(1);
    Send(*pWindow);
    ASSERT_EQ(m_actions.Sent().size(), 2u);
    EXPECT_EQ(m_actions.Sent()[1].m_header.m_strSubject, "Lunch today");
    EXPECT_EQ(m_actions.Sent()[1].m_strText, "At noon?\r\nMe\r\n");
    EXPECT_TRUE(IsGone(pWindow));
}

// The Close button drops the edits without a question, unlike closing the frame, which the next
// test covers.
TEST_F(ComposeWindowTest, CloseAsksNothingAfterEditsOrAFailedSend) {
    QPointer<CMessageFrame> pWindow = &Typed();
    m_actions.SetSendResult(0);
    Send(*pWindow);
    // Set up before the click, because a modal dialog would block inside it. If one did appear,
    // the answerer would close it and the Answered check would fail instead of the test hanging.
    CModalAnswerer answerer([](QWidget* pModal) { pModal->close(); });
    Find<QPushButton>(*pWindow, "closeButton")->click();
    EXPECT_TRUE(IsGone(pWindow));
    EXPECT_FALSE(answerer.Answered());
    EXPECT_THAT(m_actions.Calls(), ElementsAre("Send"));
}

// The frame is closed twice: Escape in the first question keeps the window, and Discard in the
// second lets it go. The first answerer must have answered before the window's survival means
// anything.
TEST_F(ComposeWindowTest, ClosingTheFrameAfterAnEditAsksFirstSoNothingTypedIsLostUnasked) {
    QPointer<CMessageFrame> pWindow = &Typed();
    CModalAnswerer cancel([](QWidget* pModal) {
        QTest::keyClick(pModal, Qt::Key_Escape);
    });
    pWindow->close();
    ASSERT_TRUE(cancel.Answered());
    ASSERT_FALSE(IsGone(pWindow));
    EXPECT_TRUE(pWindow->isVisible());

    // The cast relies on the question being a QMessageBox with a Discard button.
    CModalAnswerer discard([](QWidget* pModal) {
        qobject_cast<QMessageBox*>(pModal)->button(QMessageBox::Discard)->click();
    });
    pWindow->close();
    ASSERT_TRUE(discard.Answered());
    EXPECT_TRUE(IsGone(pWindow));
}

// The fields and quoted text that a reply starts with do not count as edits.
TEST_F(ComposeWindowTest, AnUntouchedWindowClosesWithoutAQuestion) {
    QPointer<CMessageFrame> pWindow = &Open(CPelwickDoc(Retrieved()).MakeReply());
    CModalAnswerer answerer([](QWidget* pModal) { pModal->close(); });
    pWindow->close();
    EXPECT_TRUE(IsGone(pWindow));
    EXPECT_FALSE(answerer.Answered());
}

// The text as sent: each line as the control shows it, ended by CR LF.
std::string AsSent(const std::vector<std::string>& lines) {
    // For example, the lines "a" and "b" become "a\r\nb\r\n".
    std::string strText;
    for (const std::string& strLine : lines) strText += strLine + "\r\n";
    return strText;
}

TEST_F(ComposeWindowTest, AParagraphIsSentInTheLinesTheControlShows) {
    CMessageFrame& window = Open(CMailMessage());
    // Narrow enough to wrap the paragraph, which is 49 characters repeated three times, 147 in
    // all.
    window.resize(300, 400);
    const QString strParagraph = QStringLiteral("one two three four five six seven eight nine ten ").repeated(3);
    View(window)->setPlainText(strParagraph + QStringLiteral("\nlast"));
    // Taken before Send, which closes the window and the view with it.
    const std::vector<std::string> lines = View(window)->DisplayLines();
    ASSERT_GE(lines.size(), 4u);  // the paragraph takes three lines at least
    EXPECT_EQ(lines.back(), "last");
    std::string strJoined;
    // Joins all lines but "last". The spaces at the wrap points belong to the lines, so joining
    // them with nothing between gives back the exact paragraph. Writing n + 1 < size() avoids the
    // unsigned wrap of size() - 1 on an empty list.
    for (std::size_t n = 0; n + 1 < lines.size(); ++n) strJoined += lines[n];
    EXPECT_EQ(strJoined, strParagraph.toStdString());
    Send(window);
    ASSERT_EQ(m_actions.Sent().size(), 1u);
    EXPECT_EQ(m_actions.Sent()[0].m_strText, AsSent(lines));
}

TEST_F(ComposeWindowTest, DisplayLinesEndAtSoftBreaksAndCountAnEmptyText) {
    CMessageFrame& window = Open(CMailMessage());
    CPelwickComposeView* pView = View(window);
    EXPECT_THAT(pView->DisplayLines(), ElementsAre(""));
    pView->setPlainText(QStringLiteral("a"));
    // Puts the cursor behind the "a", so that the break and the "b" follow it.
    pView->moveCursor(QTextCursor::End);
    // Shift+Return inserts a line separator within the same paragraph, not a new paragraph;
    // DisplayLines has to end a line there too.
    QTest::keyClick(pView, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(pView, QStringLiteral("b"));
    EXPECT_THAT(pView->DisplayLines(), ElementsAre("a", "b"));
}

TEST_F(ComposeWindowTest, ALineLongerThanTheControlsLimitIsSentWhole) {
    CMessageFrame& window = Open(CMailMessage());
    // With wrapping off, the 2500 characters are not split by the width of the window.
    View(window)->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Two different letters, so that a lost or misplaced piece shows up in the comparison.
    const std::string strLong = std::string(1000, 'x') + std::string(1500, 'y');
    View(window)->setPlainText(QString::fromStdString(strLong));
    Send(window);
    ASSERT_EQ(m_actions.Sent().size(), 1u);
    std::string strSent = m_actions.Sent()[0].m_strText;
    // Line ends are taken out before comparing: the test is about every character arriving in
    // order, wherever line ends were put.
    std::erase(strSent, '\r');
    std::erase(strSent, '\n');
    EXPECT_EQ(strSent, strLong);
}

}  // namespace
}  // namespace pelwick::test
