/*
 * Builds the filter dialog and carries values between its widgets and CFilterForm, which decides
 * what they mean. The mailbox section must be set before the first show, because that is when the
 * form is opened and the controls are filled. OK hands the controls to the form, whose answer
 * closes the dialog or keeps it open; Cancel closes it without asking the form.
 */
#include "config/qt/CFilterDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelwick {

namespace {

constexpr char kCaption[] = "Filter Dialog";
constexpr char kHeading[] = "Display only messages that contain the following:";
constexpr char kReverseLabel[] = "Only Items which do not match these values";

QLineEdit* AddEdit(QFormLayout* pForm, const char* pLabel, const char* pName) {
    auto* pEdit = new QLineEdit;
    pEdit->setObjectName(QLatin1String(pName));
    auto* pLabelWidget = new QLabel(QString::fromLatin1(pLabel));
    pLabelWidget->setBuddy(pEdit);
    pForm->addRow(pLabelWidget, pEdit);
    return pEdit;
}

QPushButton* NewButton(const char* pText, const char* pName) {
    auto* pButton = new QPushButton(QString::fromLatin1(pText));
    pButton->setObjectName(QLatin1String(pName));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter on Cancel or Reset still means OK.
    pButton->setAutoDefault(false);
    return pButton;
}

}  // namespace

CFilterDlg::CFilterDlg(IProfileStore& store, IUserInterface& ui, QWidget* pParent)
    : QDialog(pParent), m_form(store, ui) {
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* pHeading = new QLabel(QString::fromLatin1(kHeading));
    pHeading->setObjectName(QStringLiteral("heading"));
    auto* pForm = new QFormLayout;
    m_pTo = AddEdit(pForm, "To:", "filterTo");
    m_pFrom = AddEdit(pForm, "From:", "filterFrom");
    m_pSubject = AddEdit(pForm, "Subject", "filterSubject");
    m_pReverse = new QCheckBox(QString::fromLatin1(kReverseLabel));
    m_pReverse->setObjectName(QStringLiteral("filterReverse"));
    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(pHeading);
    pLeft->addLayout(pForm);
    pLeft->addWidget(m_pReverse);
    pLeft->addStretch();

    QPushButton* pOk = NewButton("OK", "okButton");
    pOk->setDefault(true);
    QPushButton* pCancel = NewButton("Cancel", "cancelButton");
    QPushButton* pReset = NewButton("&Reset", "resetButton");
    auto* pButtons = new QVBoxLayout;
    for (QPushButton* pButton : {pOk, pCancel, pReset}) pButtons->addWidget(pButton);
    pButtons->addStretch();

    // The widgets above were made without a parent. Adding their layouts to one that is installed
    // on the dialog makes the dialog their owner.
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft, 1);
    pMain->addLayout(pButtons);
    connect(pOk, &QPushButton::clicked, this, &CFilterDlg::OnOk);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pReset, &QPushButton::clicked, this, &CFilterDlg::OnReset);
}

void CFilterDlg::setVisible(bool bVisible) {
    // Both show() and exec() come through here. The flag limits the reading to the first show, so
    // hiding the dialog and showing it again keeps what the user has typed.
    if (bVisible && !m_bOpened) {
        m_bOpened = true;
        ShowControls(m_form.Open());
    }
    QDialog::setVisible(bVisible);
}

CFilterSettings CFilterDlg::ReadControls() const {
    CFilterSettings shown;
    // Text crosses as UTF-8 in both directions, so letters outside ASCII survive.
    shown.m_strTo = m_pTo->text().toStdString();
    shown.m_strFrom = m_pFrom->text().toStdString();
    shown.m_strSubject = m_pSubject->text().toStdString();
    shown.m_bReverse = m_pReverse->isChecked();
    return shown;
}

void CFilterDlg::ShowControls(const CFilterSettings& shown) {
    m_pTo->setText(QString::fromStdString(shown.m_strTo));
    m_pFrom->setText(QString::fromStdString(shown.m_strFrom));
    m_pSubject->setText(QString::fromStdString(shown.m_strSubject));
    m_pReverse->setChecked(shown.m_bReverse);
}

// Reset is static and works on the shown values alone, so nothing reaches the profile until OK,
// and Cancel still drops the change.
void CFilterDlg::OnReset() { ShowControls(CFilterForm::Reset(ReadControls())); }

void CFilterDlg::OnOk() {
    if (m_form.OnOk(ReadControls()) == FormOutcome::Close) accept();
}

}  // namespace pelwick
