/*
 * Shows a message in an editable view and adds printing, reply and delete to the shared window.
 * The constructor gives the message, its number and its title to the document, then fills the
 * widgets from the document. Reply and Delete work through the document, while printing takes the
 * view's text as it stands, edits included. MayCloseEdited is not overridden, so closing never
 * asks about edits.
 */
#include "windows/qt/CPelwickReadMessageWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

#include "mail/ServerText.h"
#include "windows/qt/CPelwickView.h"
#include "windows/qt/CQtMessageWindows.h"

namespace pelwick {

CPelwickReadMessageWindow::CPelwickReadMessageWindow(CQtMessageWindows& windows, IMessageActions& actions,
                                                     std::uint64_t nDocumentId, const CMailMessage& message,
                                                     const std::string& strTitle)
    : CMessageFrame(windows, actions, new CPelwickView, CPelwickDoc::kReadFrameTitle) {
    setObjectName(QStringLiteral("readWindow"));
    m_doc.SetMailMessage(message);
    // The number goes with the actions so that the document can name its message in later
    // requests; 0 means there is none to name.
    m_doc.SetAgent(&actions, nDocumentId);
    m_doc.SetTitle(strTitle);
    // Creates m_pSubject, which is null until then and is filled a few lines below.
    BuildMessageBar();
    Handle(kPrint, [this] { OnPrint(); });
    Handle(kPrintPreview, [this] { OnPrintPreview(); });
    // Only the shown text is made displayable; the document keeps the subject as it came, and a
    // reply is built from the document.
    m_pSubject->setText(QString::fromStdString(MakeDisplaySafe(m_doc.GetSubject())));
    m_pView->ShowText(m_doc.GetText());
    ShowCaption();
}

void CPelwickReadMessageWindow::BuildMessageBar() {
    QToolBar* pBar = CQtMessageWindows::AddMessageBar(*this);
    pBar->addWidget(new QLabel(QStringLiteral("Subject:")));
    m_pSubject = new QLineEdit;
    m_pSubject->setObjectName(QStringLiteral("subject"));
    m_pSubject->setReadOnly(true);
    pBar->addWidget(m_pSubject);
    // Adding the button to the bar gives it an owner; the pointer is returned for connecting or
    // disabling it.
    const auto addButton = [pBar](const char* pszText, const char* pszName) {
        QPushButton* pButton = CQtMessageWindows::NewButton(pszText, pszName);
        pBar->addWidget(pButton);
        return pButton;
    };
    // Nothing answers the help command in a message window.
    addButton("&Help", "helpButton")->setEnabled(false);
    connect(addButton("&Reply", "replyButton"), &QPushButton::clicked, this, &CPelwickReadMessageWindow::OnReply);
    connect(addButton("&Delete", "deleteButton"), &QPushButton::clicked, this, [this] { m_doc.DeleteAndClose(); });
    connect(addButton("&Close", "closeButton"), &QPushButton::clicked, this, [this] { m_doc.CloseWithoutSaving(); });
}

// The reply quotes the message as it came, whatever was edited here.
void CPelwickReadMessageWindow::OnReply() { m_windows.OpenComposeWindow(m_doc.MakeReply(), m_actions); }

void CPelwickReadMessageWindow::OnPrint() {
    // The dialog writes the user's choices into the shared printer, so they are in effect for the
    // print call and remain for the next window that prints.
    QPrintDialog dialog(&m_windows.Printer(), this);
    if (dialog.exec() == QDialog::Accepted) m_pView->print(&m_windows.Printer());
}

void CPelwickReadMessageWindow::OnPrintPreview() {
    QPrintPreviewDialog dialog(&m_windows.Printer(), this);
    // The preview asks for its pages through this signal, again whenever a changed setting needs
    // new ones, so the view is printed anew each time and nothing is kept between.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, m_pView, &QPlainTextEdit::print);
    dialog.exec();
}

}  // namespace pelwick
