/*
 * Builds the whole dialog in its constructor: the picture at the left beside two lines of text,
 * and the OK button below across both columns. The texts are CPelwickApp's constants. The widgets
 * and the layout are children of the dialog, so Qt deletes them with it.
 */
#include "app/qt/CAboutDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "app/CPelwickApp.h"
#include "tray/TrayPicture.h"
#include "tray/qt/CTrayPictures.h"

namespace pelwick {

namespace {

// The largest tray picture: the program's own icon.
constexpr int kPictureSize = 48;

}  // namespace

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QString::fromLatin1(CPelwickApp::kAboutCaption));
    auto* pPicture = new QLabel(this);
    pPicture->setPixmap(CTrayPictures::Icon(kPictureBusy).pixmap(kPictureSize, kPictureSize));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button box only emits a signal; this connection is what makes OK close the dialog.
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pPicture, 0, 0, 2, 1, Qt::AlignTop);
    pLayout->addWidget(new QLabel(QString::fromLatin1(CPelwickApp::kAboutVersion), this), 0, 1);
    pLayout->addWidget(new QLabel(QString::fromLatin1(CPelwickApp::kAboutSecondLine), this), 1, 1);
    pLayout->addWidget(pButtons, 2, 0, 1, 2);
}

}  // namespace pelwick
