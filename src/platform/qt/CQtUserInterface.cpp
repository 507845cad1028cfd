/*
 * Shows the program's modal boxes and opens its help page, translating between the program's own
 * enums and Qt's. MessageBox maps the icon and buttons on the way in and the pressed button on the
 * way out, and OpenHelp falls back on it when the page cannot be shown. The settings dialog runs
 * only after UseProfile has supplied its two objects.
 */
#include "platform/qt/CQtUserInterface.h"

#include "config/qt/CMailboxSettingsDlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/CPelwickApp.h"
#include "tray/TrayMessages.h"

namespace pelwick {

namespace {

constexpr char kHelpFolder[] = "help";
constexpr char kHelpPage[] = "index.html";

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Exclamation: return QMessageBox::Warning;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::None: break;
    }
    // None and a value outside the enum both end here, as a box without an icon.
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;  // what closing the box answers
};

// The escape button is always one of the set, because QMessageBox can only use a button it
// contains. A lone Ok is therefore its own escape.
ButtonSet Buttons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
        case MessageButtons::YesNo: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
        case MessageButtons::Ok: break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok};
}

MessageAnswer Answer(int nButton) {
    switch (nButton) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        // Ok lands here, and so does any result not named above.
        default: return MessageAnswer::Ok;
    }
}

}  // namespace

CQtUserInterface::CQtUserInterface(std::string strHelpFile) : m_strHelpFile(std::move(strHelpFile)) {}

MessageAnswer CQtUserInterface::MessageBox(const std::string& strText, const std::string& strCaption,
                                           MessageButtons buttons, MessageIcon icon) {
    const ButtonSet set = Buttons(buttons);
    QMessageBox box(BoxIcon(icon), QString::fromStdString(strCaption), QString::fromStdString(strText),
                    set.buttons);
    // Set once the box has its buttons. Closing a Yes/No box then makes exec return No, which
    // Answer turns into MessageAnswer::No.
    box.setEscapeButton(set.escape);
    return Answer(box.exec());
}

bool CQtUserInterface::RunSettingsDialog(const std::string& strSection) {
    // Both pointers are dereferenced below, so without a profile the answer is the same false and
    // no dialog appears.
    if (!m_pStore || !m_pProtector) return false;
    return CMailboxSettingsDlg::Run(*m_pStore, *m_pProtector, *this, strSection);
}

void CQtUserInterface::RunIntroDialog() {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(CPelwickApp::kIntroCaption),
                    QString::fromLatin1(CPelwickApp::kIntroReady), QMessageBox::Ok);
    box.setInformativeText(QString::fromLatin1(CPelwickApp::kIntroMore));
    box.exec();
}

void CQtUserInterface::OpenHelp() {
    const QString strPage = QString::fromStdString(m_strHelpFile);
    // The file test comes first, so a missing page is never handed to the desktop; a desktop that
    // refuses the page leads to the same message.
    if (QFileInfo::exists(strPage) && QDesktopServices::openUrl(QUrl::fromLocalFile(strPage))) return;
    MessageBox("The help page " + m_strHelpFile + " could not be opened.", kApplicationTitle,
               MessageButtons::Ok, MessageIcon::Exclamation);
}

std::string CQtUserInterface::HelpFileIn(const std::string& strProgramDir) {
    // For "/opt/pelwick" this gives "/opt/pelwick/help/index.html".
    return strProgramDir + "/" + kHelpFolder + "/" + kHelpPage;
}

}  // namespace pelwick
