#pragma once

#include <string>

#include <QPlainTextEdit>

namespace pelwick {

// The text of a message window: editable plain text, never markup, so
// whatever a server or a file holds shows as its characters.
class CPelwickView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CPelwickView(QWidget* pParent = nullptr);

    // The whole content becomes the text; CR LF ends a line. The view
    // counts as not edited afterwards.
    void ShowText(const std::string& strText);
    std::string Text() const;
};

}  // namespace pelwick
