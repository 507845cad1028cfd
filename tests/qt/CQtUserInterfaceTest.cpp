/*
 * Drives CQtUserInterface and answers its modal windows from timers, since the calls under test do
 * not return until the window is closed. A test first arms a CBoxAnswerer or a single-shot timer
 * and then makes the blocking call. The timer fires inside the window's own event loop, notes what
 * is shown and dismisses it, after which the test compares the notes with the returned answer. The
 * help tests route file URLs into a QTextBrowser, whose source then tells which page was opened.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <optional>

#include "app/CPelwickApp.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"
#include "platform/qt/CQtUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::HasSubstr;

// What a message box showed before it was answered.
struct Shown {
    QString strCaption, strText, strMore;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the next message box as a user would: a button, or Escape when
// none is given. Bounded: a box that never shows leaves m_shown empty.
class CBoxAnswerer {
public:
    static constexpr int kTries = 500;
    static constexpr int kTryEveryMs = 10;

    // The timers hold a bare this, so the answerer must stay alive until a box was answered or the
    // tries have run out.
    explicit CBoxAnswerer(std::optional<QMessageBox::StandardButton> press) : m_press(press) {
        QTimer::singleShot(0, [this] { Try(kTries); });
    }
    std::optional<Shown> m_shown;

private:
    // Looks for an active modal message box and, if there is none, looks again after kTryEveryMs
    // with one try fewer. Starting from 500 at 10 ms apart, it gives up after about 5 seconds.
    void Try(int nLeft) {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr) {
            if (nLeft > 0) QTimer::singleShot(kTryEveryMs, [this, nLeft] { Try(nLeft - 1); });
            return;
        }
        // Copied before the box is answered, because the answer ends the blocking call and the box
        // may be gone afterwards.
        m_shown = Shown{pBox->windowTitle(), pBox->text(), pBox->informativeText(), pBox->icon(),
                        pBox->standardButtons()};
        // QMessageBox::button gives null for a button the box does not have, so a case may only
        // press one that it also expects to be shown.
        if (m_press)
            pBox->button(*m_press)->click();
        else
            QTest::keyClick(pBox, Qt::Key_Escape);
    }
    std::optional<QMessageBox::StandardButton> m_press;
};

TEST(QtUserInterfaceTest, MessageBoxesShowTheirButtonsAndIconAndAnswerWhatWasPressed) {
    using B = QMessageBox;
    // Left empty on purpose: an empty press is what makes the answerer send Escape.
    const std::optional<B::StandardButton> kEscape;
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        std::optional<B::StandardButton> press;
        B::StandardButtons shown;
        B::Icon shownIcon;
        MessageAnswer answer;
    };
    // Every button set is tried with each of its buttons and with Escape. Escape has to give the
    // declining answer where there is one, so Cancel for OkCancel and No for YesNo, and Ok for a
    // box with Ok alone.
    const Case cases[] = {
        {MessageButtons::Ok, MessageIcon::Information, B::Ok, B::Ok, B::Information, MessageAnswer::Ok},
        {MessageButtons::Ok, MessageIcon::None, kEscape, B::Ok, B::NoIcon, MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageIcon::Exclamation, B::Ok, B::Ok | B::Cancel, B::Warning,
         MessageAnswer::Ok},
        {MessageButtons::OkCancel, MessageIcon::Exclamation, B::Cancel, B::Ok | B::Cancel, B::Warning,
         MessageAnswer::Cancel},
        {MessageButtons::OkCancel, MessageIcon::None, kEscape, B::Ok | B::Cancel, B::NoIcon,
         MessageAnswer::Cancel},
        {MessageButtons::YesNo, MessageIcon::Question, B::Yes, B::Yes | B::No, B::Question,
         MessageAnswer::Yes},
        {MessageButtons::YesNo, MessageIcon::Question, B::No, B::Yes | B::No, B::Question,
         MessageAnswer::No},
        {MessageButtons::YesNo, MessageIcon::Question, kEscape, B::Yes | B::No, B::Question,
         MessageAnswer::No},
    };
    CQtUserInterface ui("/nonexistent/help/index.html");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // A new answerer for each case, made before the box: it answers one box and then stops.
        CBoxAnswerer answerer(c.press);
        const MessageAnswer answer =
            ui.MessageBox("Control Panel Sounds have been setup", "Pelwick install message", c.buttons, c.icon);
        // Must be an ASSERT, as the checks below dereference m_shown.
        ASSERT_TRUE(answerer.m_shown);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(answerer.m_shown->buttons, c.shown);
        EXPECT_EQ(answerer.m_shown->icon, c.shownIcon);
        EXPECT_EQ(answerer.m_shown->strCaption, "Pelwick install message");
        EXPECT_EQ(answerer.m_shown->strText, "Control Panel Sounds have been setup");
    }
}

TEST(QtUserInterfaceTest, TheSettingsDialogRunsOnTheProfileItWasGiven) {
    CQtUserInterface ui("/nonexistent/help/index.html");
    EXPECT_FALSE(ui.RunSettingsDialog("3"));  // no profile yet: nothing to edit

    CMemoryProfileStore store;
    CFakePasswordProtector protector;
    ui.UseProfile(store, protector);
    QString strTitle;
    // Runs once the dialog's event loop starts. It closes the dialog without accepting it, which
    // lets RunSettingsDialog return.
    QTimer::singleShot(0, [&] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (!pDialog) return;
        strTitle = pDialog->windowTitle();
        pDialog->close();
    });
    EXPECT_FALSE(ui.RunSettingsDialog("3"));  // closed without OK
    // Tells this false from the one above: an empty title would mean that no dialog had opened.
    EXPECT_FALSE(strTitle.isEmpty());
    // A dismissed dialog must leave no setting behind in the store.
    EXPECT_FALSE(store.Value("3", "Active").has_value());
}

TEST(QtUserInterfaceTest, TheIntroductionShowsTheProgramsTexts) {
    CQtUserInterface ui("/nonexistent/help/index.html");
    CBoxAnswerer answerer(QMessageBox::Ok);
    ui.RunIntroDialog();
    ASSERT_TRUE(answerer.m_shown);
    EXPECT_EQ(answerer.m_shown->strCaption, CPelwickApp::kIntroCaption);
    EXPECT_EQ(answerer.m_shown->strText, CPelwickApp::kIntroReady);
    EXPECT_EQ(answerer.m_shown->strMore, CPelwickApp::kIntroMore);
}

// Stands in for the desktop's browser: file URLs go to it instead.
class QtUserInterfaceHelpTest : public ::testing::Test {
protected:
    void SetUp() override { QDesktopServices::setUrlHandler("file", &m_browser, "setSource"); }
    // The handler is process-wide and points at m_browser, so it has to go before the fixture's
    // members are destroyed.
    void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }
    QTemporaryDir m_folder;
    QTextBrowser m_browser;
};

TEST_F(QtUserInterfaceHelpTest, OpensTheHelpPageBesideTheProgram) {
    const std::string strPage = CQtUserInterface::HelpFileIn(m_folder.path().toStdString());
    EXPECT_EQ(strPage, m_folder.filePath("help/index.html").toStdString());
    // The page has to exist on disk, since a missing one is reported in a box instead of being
    // opened.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("help"));
    QFile page(QString::fromStdString(strPage));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>help</body></html>");
    page.close();

    CQtUserInterface(strPage).OpenHelp();
    EXPECT_EQ(m_browser.source(), QUrl::fromLocalFile(QString::fromStdString(strPage)));
}

TEST_F(QtUserInterfaceHelpTest, AMissingPageIsReportedAndNothingOpens) {
    const std::string strPage = m_folder.filePath("help/index.html").toStdString();
    // The folder is new for each test and nothing is created in it here, so the page cannot exist.
    // The answerer is needed because the report is modal.
    CBoxAnswerer answerer(QMessageBox::Ok);
    CQtUserInterface(strPage).OpenHelp();
    ASSERT_TRUE(answerer.m_shown);
    EXPECT_THAT(answerer.m_shown->strText.toStdString(), HasSubstr(strPage));
    EXPECT_TRUE(m_browser.source().isEmpty());
}

}  // namespace
}  // namespace pelwick::test
