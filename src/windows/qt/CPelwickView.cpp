/*
 * Converts between UTF-8 strings and the editor's text, wrapped at the widget's width; Text() ends
 * lines with a single LF, whatever ShowText was given.
 */
#include "windows/qt/CPelwickView.h"

namespace pelwick {

CPelwickView::CPelwickView(QWidget* pParent) : QPlainTextEdit(pParent) {
    setObjectName(QStringLiteral("messageText"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void CPelwickView::ShowText(const std::string& strText) {
    setPlainText(QString::fromStdString(strText));
    document()->setModified(false);
}

std::string CPelwickView::Text() const { return toPlainText().toStdString(); }

}  // namespace pelwick
