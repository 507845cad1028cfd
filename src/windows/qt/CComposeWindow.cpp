/*
 * Turns a message into editable fields and text, and turns them back into a message when Send is
 * pressed. The document m_doc holds the message: the constructor fills the widgets from it, and
 * OnSend runs CollectFields to write them back before SendShowingProgress hands that message to
 * the actions. The result goes to the document's FinishSend. The edit state joins the base
 * window's text flag with the modified flags of the four fields, so closing asks about either.
 */
#include "windows/qt/CComposeWindow.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

#include "tray/TrayMessages.h"
#include "windows/qt/CPelwickComposeView.h"
#include "windows/qt/CQtMessageWindows.h"

namespace pelwick {

namespace {

constexpr char kSending[] = "Sending the message...";
constexpr char kAskToSave[] = "Save the changes to this message?";

}  // namespace

CComposeWindow::CComposeWindow(CQtMessageWindows& windows, IMessageActions& actions, const CMailMessage& start)
    : CMessageFrame(windows, actions, new CPelwickComposeView, CPelwickDoc::kComposeFrameTitle) {
    setObjectName(QStringLiteral("composeWindow"));
    // The cast holds because the constructor has just passed a CPelwickComposeView to the base;
    // the typed pointer is kept for DisplayLines, which the base's view type lacks.
    m_pComposeView = static_cast<CPelwickComposeView*>(m_pView);
    m_doc.SetMailMessage(start);
    m_doc.SetAgent(&actions);
    CQtMessageWindows::AddMessageBar(*this)->addWidget(BuildMessageBar());
    // The fields exist only after BuildMessageBar, and their values come from the document, so
    // both must be ready before this call.
    ShowFields();
    m_pView->ShowText(m_doc.GetText());
    ShowCaption();
}

QWidget* CComposeWindow::BuildMessageBar() {
    auto* pBar = new QWidget;
    auto* pGrid = new QGridLayout(pBar);
    m_pTo = AddField(*pGrid, "To:", "to", 0, 0);
    m_pSubject = AddField(*pGrid, "Subject:", "subject", 1, 0);
    m_pCc = AddField(*pGrid, "CC:", "cc", 2, 0);
    // The label goes in column 2 and the edit starts in column 3, spanning 2 columns, so From
    // fills the space below Send, Close and Help in columns 3 and 4.
    m_pFrom = AddField(*pGrid, "From:", "from", 2, 2, 2);
    QPushButton* pSend = CQtMessageWindows::NewButton("Send", "sendButton");
    QPushButton* pClose = CQtMessageWindows::NewButton("Close", "closeButton");
    // Nothing answers the help command in a message window.
    QPushButton* pHelp = CQtMessageWindows::NewButton("Help", "helpButton");
    pHelp->setEnabled(false);
    pGrid->addWidget(pSend, 0, 3);
    pGrid->addWidget(pClose, 1, 3);
    pGrid->addWidget(pHelp, 1, 4);
    connect(pSend, &QPushButton::clicked, this, &CComposeWindow::OnSend);
    // The document is asked to close, not the window, so the request comes back through the close
    // handler set in CMessageFrame.
    connect(pClose, &QPushButton::clicked, this, [this] { m_doc.CloseWithoutSaving(); });
    return pBar;
}

// Puts the label at nColumn and the edit one column to its right. The widgets are made without a
// parent; the widget that holds the grid becomes their owner.
QLineEdit* CComposeWindow::AddField(QGridLayout& grid, const char* pszLabel, const char* pszName, int nRow,
                                    int nColumn, int nEditColumns) {
    auto* pEdit = new QLineEdit;
    pEdit->setObjectName(QLatin1String(pszName));
    // Qt's default limit would drop what is typed past it.
    pEdit->setMaxLength(std::numeric_limits<int>::max());
    auto* pLabel = new QLabel(QString::fromLatin1(pszLabel));
    pLabel->setBuddy(pEdit);
    grid.addWidget(pLabel, nRow, nColumn);
    grid.addWidget(pEdit, nRow, nColumn + 1, 1, nEditColumns);
    return pEdit;
}

// QLineEdit::setText clears a field's modified flag, so a field filled here does not count as
// edited until the user types in it.
void CComposeWindow::ShowFields() {
    const CComposeFields fields = m_doc.GetComposeFields();
    m_pTo->setText(QString::fromStdString(fields.m_strTo));
    m_pSubject->setText(QString::fromStdString(fields.m_strSubject));
    m_pCc->setText(QString::fromStdString(fields.m_strCc));
    m_pFrom->setText(QString::fromStdString(fields.m_strFrom));
}

// The text goes in as the lines the view displays, so where it wraps at the current window width
// decides where the message's lines end.
void CComposeWindow::CollectFields() {
    CComposeFields fields;
    fields.m_strTo = m_pTo->text().toStdString();
    fields.m_strSubject = m_pSubject->text().toStdString();
    fields.m_strCc = m_pCc->text().toStdString();
    fields.m_strFrom = m_pFrom->text().toStdString();
    m_doc.CollectFields(m_pComposeView->DisplayLines(), fields);
}

void CComposeWindow::OnSend() {
    // Must come first: the send reads the message from the document, which would otherwise still
    // hold the values from before the user's typing.
    CollectFields();
    m_doc.FinishSend(SendShowingProgress(), m_windows.Dialogs());
}

// The exchange holds the event loop; the user sees that it is under way.
int CComposeWindow::SendShowingProgress() {
    IMessageActions* pActions = m_doc.GetActions();
    // With no actions there is nothing to send through, and FinishSend gets 0 as the result. The
    // return stands before the status and cursor change, so nothing needs undoing.
    if (pActions == nullptr) return 0;
    ShowStatus(QString::fromLatin1(kSending));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Drawn and shown before the wait; no input is taken meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const int nResult = pActions->SendMailMessage(m_doc.GetMailMessage());
    // Override cursors stack in Qt, so each set needs one restore; without it the wait cursor
    // would stay over the whole application.
    QApplication::restoreOverrideCursor();
    ClearStatus();
    return nResult;
}

// What is typed in the bar counts as much as the text.
bool CComposeWindow::IsEdited() const {
    return CMessageFrame::IsEdited() ||
           std::ranges::any_of(Fields(), [](const QLineEdit* pField) { return pField->isModified(); });
}

void CComposeWindow::MarkUnedited() {
    CMessageFrame::MarkUnedited();
    // The fields must be cleared along with the text, or IsEdited would stay true after a save and
    // closing would ask again.
    for (QLineEdit* pField : Fields()) pField->setModified(false);
}

bool CComposeWindow::MayCloseEdited() {
    const auto answer = QMessageBox::question(this, QString::fromLatin1(kApplicationTitle),
                                              QString::fromLatin1(kAskToSave),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // A Save As that is cancelled or a write that fails gives false, so the window stays open with
    // the edits; Cancel does the same.
    if (answer == QMessageBox::Save) return SaveDocument();
    return answer == QMessageBox::Discard;
}

}  // namespace pelwick
