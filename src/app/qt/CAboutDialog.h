#pragma once

#include <QDialog>

namespace pelwick {

// "About pelwick": the program's picture, its version and what it does.
class CAboutDialog : public QDialog {
public:
    explicit CAboutDialog(QWidget* pParent = nullptr);
};

}  // namespace pelwick
