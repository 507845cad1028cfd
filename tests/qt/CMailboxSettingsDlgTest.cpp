/*
 * Drives the mailbox settings dialog as a user would, by typing and clicking on widgets found by
 * object name, and then looks at what reached the profile. The dialog works on a profile store in
 * memory, a fake password protector and a scripted user interface, so tests can seed values
 * beforehand and read the writes and message boxes afterwards. Each test calls Show before it
 * touches a widget, since the helpers work on the dialog made there. Covered are labels and
 * layout, saving and cancelling, password handling, port checks, folding of the advanced part,
 * deletion and the nested filter dialog.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

#include "config/qt/CFilterDlg.h"
#include "config/qt/CMailboxSettingsDlg.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MailboxSettingsDlgTest : public ::testing::Test {
protected:
    // Each call builds a new dialog and destroys the one before, while the store keeps its
    // contents. A test can therefore seed more values and call it again. Seeding has to come
    // before the call whose dialog should show the values.
    CMailboxSettingsDlg& Show(const std::string& strSection) {
        m_pDlg = std::make_unique<CMailboxSettingsDlg>(m_store, m_protector, m_ui);
        m_pDlg->SetMailboxSection(strSection);
        m_pDlg->show();
        return *m_pDlg;
    }
    template <typename T>
    T* Find(const char* pName) const {
        T* pWidget = m_pDlg->findChild<T*>(QLatin1String(pName));
        // Throwing keeps callers free of null checks: GoogleTest turns the exception into a
        // failure that names the missing widget.
        if (pWidget == nullptr) throw std::runtime_error(std::string("no widget ") + pName);
        return pWidget;
    }
    // The old text is cleared, then real key events are sent, so input limits of the field apply
    // as they would to a user. An empty text just leaves the field cleared.
    void Type(const char* pName, const QString& strText) {
        QLineEdit* pEdit = Find<QLineEdit>(pName);
        pEdit->clear();
        QTest::keyClicks(pEdit, strText);
    }
    // Qt ignores click() on a disabled button, so such a click shows up as a missing effect, not
    // as an error here.
    void Click(const char* pName) { Find<QAbstractButton>(pName)->click(); }
    // Enough for OK to accept a new mailbox; the remaining fields keep what the dialog put there.
    void FillRequired() {
        Type("mailboxName", "Work");
        Type("username", "alice");
        Type("password", "s3cret");
        Type("popHost", "pop.test");
    }

    CMemoryProfileStore m_store;
    CFakePasswordProtector m_protector;
    CScriptedUserInterface m_ui;
    // Declared last, so it is destroyed first, while the store, protector and user interface it
    // was built with still exist.
    std::unique_ptr<CMailboxSettingsDlg> m_pDlg;
};

// A check box carries its own text. Other fields are matched to the label whose buddy they are,
// which is also what makes a label's shortcut key reach the field. Without such a label the result
// is empty and the comparison fails.
QString LabelOf(QWidget* pField) {
    if (auto* pCheck = qobject_cast<QCheckBox*>(pField)) return pCheck->text();
    for (QLabel* pLabel : pField->window()->findChildren<QLabel*>()) {
        if (pLabel->buddy() == pField) return pLabel->text();
    }
    return {};
}

// Climbs the parents and takes the title of the nearest group box, or "top" when the field lies in
// none.
QString GroupOf(QWidget* pField) {
    for (QWidget* pUp = pField->parentWidget(); pUp != nullptr; pUp = pUp->parentWidget()) {
        if (auto* pGroup = qobject_cast<QGroupBox*>(pUp)) return pGroup->title();
    }
    return QStringLiteral("top");
}

TEST_F(MailboxSettingsDlgTest, EveryControlHasItsLabelAndGroup) {
    Show("1");
    EXPECT_EQ(m_pDlg->windowTitle(), "Mailbox Settings");
    struct Row {
        const char* pName;
        const char* pLabel;
        const char* pGroup;
    };
    // The blank at the end of "Sending " belongs to the expected title.
    const Row rows[] = {
        {"mailboxName", "Name for this mailbox", "top"},
        {"username", "Mailbox Username", "Sending "},
        {"password", "Mailbox Password", "Sending "},
        {"popHost", "POP Hostname:", "Sending "},
        {"returnName", "Your Name:", "Return Address"},
        {"returnEmail", "Your Email:", "Return Address"},
        {"thisHost", "This Host Name:", "Return Address"},
        {"autoCheck", "Check Mailbox Automatically", "Mail Checking"},
        {"repeatChime", "Repeat Chime", "Mail Checking"},
        {"pollMinutes", "Minutes between mail checks", "Mail Checking"},
        {"useBeep", "Use Beep", "Mail Checking"},
        {"popPort", "POP Server Port:", "Advanced"},
        {"smtpHost", "SMTP Server:", "Advanced"},
        {"smtpPort", "SMTP Server Port:", "Advanced"},
        {"popSecurity", "POP3 connection security:", "Advanced"},
        {"smtpSecurity", "SMTP connection security:", "Advanced"},
        {"smtpAuth", "Sign in to the SMTP server", "Advanced"},
        {"smtpUsername", "SMTP user name:", "Advanced"},
        {"smtpPassword", "SMTP password:", "Advanced"},
        {"trustedCertFile", "Trusted certificate file:", "Advanced"},
        {"browseCertFile", "Browse...", "Advanced"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        QWidget* pField = Find<QWidget>(row.pName);
        // Push buttons have no buddy label, so their own text is compared.
        if (auto* pButton = qobject_cast<QPushButton*>(pField)) {
            EXPECT_EQ(pButton->text(), row.pLabel);
        } else {
            EXPECT_EQ(LabelOf(pField), row.pLabel);
        }
        EXPECT_EQ(GroupOf(pField), row.pGroup);
    }
}

TEST_F(MailboxSettingsDlgTest, ButtonsRunDownTheRightSideInOrder) {
    Show("1");
    std::vector<QString> texts;
    // Below every valid position, so the first button passes even at the very top.
    int nLastTop = -1;
    for (const char* pName : {"okButton", "cancelButton", "helpButton", "deleteButton",
                              "advancedButton", "filterButton"}) {
        QPushButton* pButton = Find<QPushButton>(pName);
        // Positions are mapped into the dialog because a widget's own y counts from its parent,
        // and the parents may differ.
        const int nTop = pButton->mapTo(m_pDlg.get(), QPoint(0, 0)).y();
        EXPECT_GT(nTop, nLastTop) << pName;
        // Being right of the user name field stands for being in the right-hand column.
        EXPECT_GT(pButton->mapTo(m_pDlg.get(), QPoint(0, 0)).x(),
                  Find<QWidget>("username")->mapTo(m_pDlg.get(), QPoint(0, 0)).x());
        nLastTop = nTop;
        texts.push_back(pButton->text());
    }
    EXPECT_THAT(texts, ElementsAre("OK", "Cancel", "&Help", "&Delete Mailbox", "&Advanced >>>",
                                   "&Filter ..."));
}

TEST_F(MailboxSettingsDlgTest, NewMailboxTypedInIsStoredOnOk) {
    Show("1");
    FillRequired();
    Type("returnEmail", "alice@test");
    Click("okButton");
    EXPECT_FALSE(m_pDlg->isVisible());
    EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_TRUE(m_pDlg->IsMailboxActive());
    EXPECT_EQ(m_store.Value("1", "MailboxName"), "Work");
    EXPECT_EQ(m_store.Value("1", "Username"), "alice");
    // The store must hold the protected form, not the typed text.
    EXPECT_EQ(m_store.Value("1", "Password"), m_protector.StoredFormOf("s3cret"));
    EXPECT_EQ(m_store.Value("1", "Host"), "pop.test");
    // The SMTP host was never typed; it takes the POP host.
    EXPECT_EQ(m_store.Value("1", "SMTPHostName"), "pop.test");
    EXPECT_EQ(m_store.Value("1", "ReturnEmail"), "alice@test");
    // The port was not typed either; 995 is what a new mailbox starts with.
    EXPECT_EQ(m_store.Value("1", "PopHostPort"), "995");
    EXPECT_EQ(m_store.Value("1", "Active"), "1");
    // The count was absent before and becomes 1 with the first active mailbox.
    EXPECT_EQ(m_store.Value("Global", "nUsers"), "1");
}

TEST_F(MailboxSettingsDlgTest, PasswordFieldsMaskAndNeverShowTheStoredPassword) {
    m_store.Seed("1", "Username", "alice");
    m_store.Seed("1", "Host", "pop.test");
    m_store.Seed("1", "MailboxName", "Home");
    m_store.Seed("1", "Password", m_protector.StoredFormOf("s3cret"));
    m_store.Seed("1", "SMTPPassword", m_protector.StoredFormOf("smtp-pw"));
    Show("1");
    Click("advancedButton");
    for (const char* pName : {"password", "smtpPassword"}) {
        SCOPED_TRACE(pName);
        QLineEdit* pEdit = Find<QLineEdit>(pName);
        EXPECT_EQ(pEdit->echoMode(), QLineEdit::Password);
        // The field stays empty and the placeholder alone tells that a password exists, so the
        // secret cannot be read from the widget.
        EXPECT_EQ(pEdit->text(), "");
        EXPECT_EQ(pEdit->placeholderText(), "(stored)");
    }
    // OK with both fields untouched must keep the stored values, not replace them with the empty
    // text on screen.
    Click("okButton");
    EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_store.Value("1", "Password"), m_protector.StoredFormOf("s3cret"));
    EXPECT_EQ(m_store.Value("1", "SMTPPassword"), m_protector.StoredFormOf("smtp-pw"));
}

TEST_F(MailboxSettingsDlgTest, TypingAPasswordDropsTheStoredMarkAndMasksTheText) {
    m_store.Seed("1", "Password", m_protector.StoredFormOf("s3cret"));
    Show("1");
    Type("password", "n3w");
    QLineEdit* pEdit = Find<QLineEdit>("password");
    EXPECT_EQ(pEdit->placeholderText(), "");
    EXPECT_NE(pEdit->displayText(), "n3w");
    // Typing and then clearing is not the same as leaving the field alone: the stored mark is
    // gone, so the dialog asks for a password instead of keeping the old one.
    Type("password", "");
    Type("username", "alice");
    Type("popHost", "pop.test");
    Click("okButton");
    EXPECT_TRUE(m_pDlg->isVisible());
    // The password complaint must be the last box, so the other required fields are filled in
    // first.
    EXPECT_EQ(m_ui.Boxes().back().strText, "Please enter a password");
}

TEST_F(MailboxSettingsDlgTest, LettersInAHiddenPortAreRefusedInTheFullFormAndNothingIsWritten) {
    Show("1");
    FillRequired();
    Click("advancedButton");
    Type("popPort", "abc");
    // Folds the group again, so that the bad port is out of sight when OK is clicked.
    Click("advancedButton");
    ASSERT_FALSE(Find<QWidget>("advancedGroup")->isVisible());
    Click("okButton");
    EXPECT_TRUE(m_pDlg->isVisible());
    ASSERT_FALSE(m_ui.Boxes().empty());
    EXPECT_EQ(m_ui.Boxes().back().strText, "Please enter a positive integer.");
    EXPECT_TRUE(Find<QWidget>("advancedGroup")->isVisible());
    EXPECT_EQ(Find<QPushButton>("advancedButton")->text(), "&Standard <<<");
    // A hidden widget cannot take the focus, so the group has to be unfolded before the user is
    // led to the bad field.
    EXPECT_EQ(m_pDlg->focusWidget(), Find<QWidget>("popPort"));
    // The other fields were valid, so an empty list shows that the port is checked before the
    // first write.
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(MailboxSettingsDlgTest, MinutesTakeDigitsOnly) {
    Show("1");
    // The letter is refused as it is typed and the digits around it remain: "1a5" becomes 15.
    Type("pollMinutes", "1a5");
    EXPECT_EQ(Find<QLineEdit>("pollMinutes")->text(), "15");
}

TEST_F(MailboxSettingsDlgTest, ToggleShowsTheAdvancedGroupKeepingTheWidth) {
    Show("1");
    QWidget* pGroup = Find<QWidget>("advancedGroup");
    QPushButton* pToggle = Find<QPushButton>("advancedButton");
    EXPECT_FALSE(pGroup->isVisible());
    const QSize shortSize = m_pDlg->size();
    pToggle->click();
    EXPECT_TRUE(pGroup->isVisible());
    EXPECT_EQ(pToggle->text(), "&Standard <<<");
    EXPECT_EQ(m_pDlg->width(), shortSize.width());
    EXPECT_GT(m_pDlg->height(), shortSize.height());
    // The point at the group's full height is its lower edge in dialog coordinates; the dialog
    // must reach at least that far, or the group would be cut off.
    EXPECT_GE(m_pDlg->height(), pGroup->mapTo(m_pDlg.get(), QPoint(0, pGroup->height())).y());
    pToggle->click();
    EXPECT_FALSE(pGroup->isVisible());
    EXPECT_EQ(pToggle->text(), "&Advanced >>>");
    // Folding must give back the exact size, so repeated toggling does not let the dialog grow.
    EXPECT_EQ(m_pDlg->size(), shortSize);
}

TEST_F(MailboxSettingsDlgTest, AutoCheckGreysTheCheckingControls) {
    Show("1");
    const char* const checking[] = {"pollMinutes", "repeatChime", "useBeep"};
    for (const char* pName : checking) EXPECT_TRUE(Find<QWidget>(pName)->isEnabled()) << pName;
    Click("autoCheck");
    for (const char* pName : checking) EXPECT_FALSE(Find<QWidget>(pName)->isEnabled()) << pName;
    Click("autoCheck");
    for (const char* pName : checking) EXPECT_TRUE(Find<QWidget>(pName)->isEnabled()) << pName;

    // The same rule must hold on loading, not just after a click, hence a second section with the
    // flag stored as 0.
    m_store.Seed("2", "AutoCheckFlag", "0");
    Show("2");
    EXPECT_FALSE(Find<QCheckBox>("autoCheck")->isChecked());
    for (const char* pName : checking) EXPECT_FALSE(Find<QWidget>(pName)->isEnabled()) << pName;
}

TEST_F(MailboxSettingsDlgTest, DeleteConfirmedClosesWithTheMailboxInactive) {
    m_store.Seed("Global", "nUsers", "1");
    m_store.Seed("1", "Active", "1");
    Show("1");
    Click("deleteButton");
    EXPECT_EQ(m_ui.Boxes().back().strText, "Are you sure you want to delete this mailbox?");
    EXPECT_FALSE(m_pDlg->isVisible());
    // Deletion closes with Accepted, like OK, so the result code alone does not tell the two
    // apart; IsMailboxActive does.
    EXPECT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_FALSE(m_pDlg->IsMailboxActive());
    EXPECT_EQ(m_store.Value("1", "Active"), "0");
    // The count of mailboxes goes down with the flag, from 1 to 0.
    EXPECT_EQ(m_store.Value("Global", "nUsers"), "0");
}

TEST_F(MailboxSettingsDlgTest, CancelWritesNothing) {
    Show("1");
    FillRequired();
    Click("cancelButton");
    EXPECT_EQ(m_pDlg->result(), QDialog::Rejected);
    // The fields were filled first, so the empty list means that typing alone writes nothing
    // either.
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(MailboxSettingsDlgTest, HelpAsksTheUserInterface) {
    Show("1");
    Click("helpButton");
    EXPECT_THAT(m_ui.Calls(), ElementsAre("Help"));
    EXPECT_TRUE(m_pDlg->isVisible());
}

TEST_F(MailboxSettingsDlgTest, SecurityChoicesSignInAndCertificateAreStored) {
    Show("1");
    Click("advancedButton");
    QComboBox* pPop = Find<QComboBox>("popSecurity");
    EXPECT_EQ(pPop->count(), 3);
    // With nothing stored, POP3 starts at choice 2 with port 995 and SMTP at choice 1 with port
    // 587.
    EXPECT_EQ(pPop->currentIndex(), 2);
    EXPECT_EQ(Find<QComboBox>("smtpSecurity")->currentIndex(), 1);
    EXPECT_EQ(Find<QLineEdit>("popPort")->text(), "995");
    EXPECT_EQ(Find<QLineEdit>("smtpPort")->text(), "587");
    EXPECT_TRUE(Find<QCheckBox>("smtpAuth")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("smtpUsername")->placeholderText(), "(the POP3 user name)");
    EXPECT_EQ(Find<QLineEdit>("smtpPassword")->placeholderText(), "(the POP3 password)");

    pPop->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice. The
    // signal is emitted by hand so that the port follows, here from 995 to 110.
    emit pPop->activated(1);
    EXPECT_EQ(Find<QLineEdit>("popPort")->text(), "110");
    Click("smtpAuth");
    EXPECT_FALSE(Find<QWidget>("smtpUsername")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("smtpPassword")->isEnabled());
    std::string strOffered;
    m_pDlg->SetFileChooser([&strOffered](const std::string& strCurrent) {
        strOffered = strCurrent;
        return std::string("/etc/pelwick/ca.pem");
    });
    Type("trustedCertFile", "/old.pem");
    Click("browseCertFile");
    EXPECT_EQ(strOffered, "/old.pem");
    EXPECT_EQ(Find<QLineEdit>("trustedCertFile")->text(), "/etc/pelwick/ca.pem");
    FillRequired();
    Click("okButton");
    ASSERT_EQ(m_pDlg->result(), QDialog::Accepted);
    EXPECT_EQ(m_store.Value("1", "PopSecurity"), "1");
    // The port that followed the security choice is what gets saved, though nobody typed it.
    EXPECT_EQ(m_store.Value("1", "PopHostPort"), "110");
    EXPECT_EQ(m_store.Value("1", "SMTPSecurity"), "1");
    EXPECT_EQ(m_store.Value("1", "SMTPAuthFlag"), "0");
    EXPECT_EQ(m_store.Value("1", "TrustedCertFile"), "/etc/pelwick/ca.pem");
}

TEST_F(MailboxSettingsDlgTest, FilterButtonOpensTheFilterDialogForTheSameSection) {
    Show("3");
    bool bFilterShown = false;
    // The click on the filter button does not return until the filter dialog closes. The timer is
    // therefore set beforehand and fires inside that dialog's event loop.
    QTimer::singleShot(0, [&bFilterShown] {
        auto* pFilter = qobject_cast<CFilterDlg*>(QApplication::activeModalWidget());
        // With no filter dialog in front the flag stays false, and the assertion after the click
        // reports it.
        if (pFilter == nullptr) return;
        bFilterShown = true;
        QTest::keyClicks(pFilter->findChild<QLineEdit*>(QStringLiteral("filterSubject")), "[list]");
        pFilter->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    Click("filterButton");
    ASSERT_TRUE(bFilterShown);
    EXPECT_EQ(m_store.Value("3", "FilterSubject"), "[list]");
    // What the filter dialog wrote stays, however this dialog closes.
    EXPECT_TRUE(m_pDlg->isVisible());
    Click("cancelButton");
    EXPECT_EQ(m_store.Value("3", "FilterSubject"), "[list]");
    // Cancelling left the mailbox's own values unwritten; the filter text was saved by the filter
    // dialog itself.
    EXPECT_EQ(m_store.Value("3", "Active"), std::nullopt);
}

}  // namespace
}  // namespace pelwick::test
