/*
 * Reads the text back as it is wrapped on screen: each block is laid out if need be and then cut
 * at the line positions of its layout. The result therefore depends on the view's current width.
 */
#include "windows/qt/CPelwickComposeView.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

namespace pelwick {

namespace {

// A soft break (Shift+Enter) ends its display line; it is no character.
QString WithoutSoftBreak(QString strLine) {
    if (strLine.endsWith(QChar::LineSeparator)) strLine.chop(1);
    return strLine;
}

void AppendLinesOf(const QTextBlock& block, std::vector<std::string>& lines) {
    const QTextLayout* pLayout = block.layout();
    const QString strBlock = block.text();
    // Each line is a range of the block's text: eight characters wrapped after the fifth give
    // mid(0, 5) and mid(5, 3).
    for (int nLine = 0; nLine < pLayout->lineCount(); ++nLine) {
        const QTextLine line = pLayout->lineAt(nLine);
        lines.push_back(WithoutSoftBreak(strBlock.mid(line.textStart(), line.textLength())).toStdString());
    }
    // A block whose layout has no lines is passed on whole, so its text is not lost.
    if (pLayout->lineCount() == 0) lines.push_back(WithoutSoftBreak(strBlock).toStdString());
}

}  // namespace

CPelwickComposeView::CPelwickComposeView(QWidget* pParent) : CPelwickView(pParent) {}

std::vector<std::string> CPelwickComposeView::DisplayLines() const {
    // Blocks out of sight are laid out on demand only.
    auto* pLayout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    std::vector<std::string> lines;
    // Even an empty document has one block, which gives the single empty line.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (pLayout != nullptr) pLayout->ensureBlockLayout(block);
        AppendLinesOf(block, lines);
    }
    return lines;
}

}  // namespace pelwick
