/*
 * Builds the mailbox dialog's widgets and carries values between them and m_form, which makes the
 * decisions. The first showing calls Open, which fills the widgets from the form. After that most
 * handlers take a snapshot with ReadControls, pass it to the form and show what comes back: a new
 * port text, an enabled state, the short or full layout, or a field to correct. The two password
 * edits stand apart from the other text, since they start empty and carry a flag saying whether
 * the user typed in them.
 */
#include "config/qt/CMailboxSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "config/qt/CFilterDlg.h"

namespace pelwick {

namespace {

constexpr char kCaption[] = "Mailbox Settings";
constexpr char kCertFilter[] = "Certificates (*.pem *.crt *.cer);;All files (*)";
// Combo entries in the order of the stored choices 0, 1, 2.
const char* const kPopSecurityChoices[] = {"None (plain text)", "STLS (upgrade after connecting)",
                                           "TLS from the first byte"};
const char* const kSmtpSecurityChoices[] = {
    "None (plain text)", "STARTTLS (upgrade after connecting)", "TLS from the first byte"};

QString Q(const std::string& strText) { return QString::fromStdString(strText); }

// The object name lets a widget be found with findChild. The edit has no parent yet; the layout it
// is put in gives it one, and that parent then deletes it.
QLineEdit* NewEdit(const char* pName) {
    auto* pEdit = new QLineEdit;
    pEdit->setObjectName(QLatin1String(pName));
    return pEdit;
}

QLineEdit* NewPasswordEdit(const char* pName) {
    QLineEdit* pEdit = NewEdit(pName);
    pEdit->setEchoMode(QLineEdit::Password);
    return pEdit;
}

QCheckBox* NewCheck(const char* pLabel, const char* pName) {
    auto* pCheck = new QCheckBox(QString::fromLatin1(pLabel));
    pCheck->setObjectName(QLatin1String(pName));
    return pCheck;
}

// The array is taken by reference so that its length N is known and the loop adds every entry. The
// position of an entry becomes its combo index.
template <std::size_t N>
QComboBox* NewChoice(const char* const (&choices)[N], const char* pName) {
    auto* pCombo = new QComboBox;
    pCombo->setObjectName(QLatin1String(pName));
    for (const char* pChoice : choices) pCombo->addItem(QString::fromLatin1(pChoice));
    return pCombo;
}

QPushButton* NewButton(const char* pText, const char* pName) {
    auto* pButton = new QPushButton(QString::fromLatin1(pText));
    pButton->setObjectName(QLatin1String(pName));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. With this off, Enter in an edit goes to the one button made
    // default, OK.
    pButton->setAutoDefault(false);
    return pButton;
}

QGroupBox* NewGroup(const char* pTitle, const char* pName, QLayout* pLayout) {
    auto* pGroup = new QGroupBox(QString::fromLatin1(pTitle));
    pGroup->setObjectName(QLatin1String(pName));
    pGroup->setLayout(pLayout);
    return pGroup;
}

void AddRow(QFormLayout* pForm, const char* pLabel, QWidget* pField) {
    auto* pLabelWidget = new QLabel(QString::fromLatin1(pLabel));
    pLabelWidget->setBuddy(pField);
    pForm->addRow(pLabelWidget, pField);
}

}  // namespace

CMailboxSettingsDlg::CMailboxSettingsDlg(IProfileStore& store, IPasswordProtector& protector,
                                         IUserInterface& ui, QWidget* pParent)
    : QDialog(pParent), m_form(store, protector, ui), m_store(store), m_ui(ui) {
    setWindowTitle(QString::fromLatin1(kCaption));
    // A cancelled file dialog gives a null QString, which becomes an empty std::string; OnBrowse
    // takes that as no choice.
    m_fnChooseFile = [this](const std::string& strCurrent) {
        return QFileDialog::getOpenFileName(this, tr("Trusted certificate file"), Q(strCurrent),
                                            QString::fromLatin1(kCertFilter))
            .toStdString();
    };
    BuildControls();
}

bool CMailboxSettingsDlg::Run(IProfileStore& store, IPasswordProtector& protector,
                              IUserInterface& ui, const std::string& strSection, QWidget* pParent) {
    CMailboxSettingsDlg dlg(store, protector, ui, pParent);
    // The section has to be set before exec, because exec shows the dialog and the first showing
    // reads the section.
    dlg.SetMailboxSection(strSection);
    return dlg.exec() == QDialog::Accepted;
}

// Runs once, from the constructor. The binding tables and the Show methods use the widget pointers
// set here, so none of them may be called earlier.
void CMailboxSettingsDlg::BuildControls() {
    m_pMailboxName = NewEdit("mailboxName");
    auto* pTop = new QFormLayout;
    AddRow(pTop, "Name for this mailbox", m_pMailboxName);

    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pTop);
    pLeft->addWidget(BuildSendingGroup());
    pLeft->addWidget(BuildReturnGroup());
    pLeft->addWidget(BuildCheckingGroup());
    pLeft->addWidget(BuildAdvancedGroup());
    pLeft->addStretch();

    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft, 1);
    pMain->addWidget(BuildButtons(), 0, Qt::AlignTop);

    // Both forms keep the full form's width, as the dialog's left, top and
    // width stay when it switches.
    ensurePolished();
    // Measured while the advanced group has not yet been hidden, so the width covers the widest
    // layout. Polishing first applies the style's fonts and margins, which the hint depends on.
    // Measuring after ShowForm could give a narrower width that cuts off the advanced fields.
    m_nFormWidth = sizeHint().width();
}

QWidget* CMailboxSettingsDlg::BuildSendingGroup() {
    m_pUsername = NewEdit("username");
    m_pPassword = NewPasswordEdit("password");
    m_pHost = NewEdit("popHost");
    auto* pForm = new QFormLayout;
    AddRow(pForm, "Mailbox Username", m_pUsername);
    AddRow(pForm, "Mailbox Password", m_pPassword);
    AddRow(pForm, "POP Hostname:", m_pHost);
    // textEdited fires for typing but not for setText or clear, so filling the dialog does not
    // mark the password as changed. The flag stays set even if the user empties the edit again,
    // which lets the form tell a password that was cleared from one that was never touched.
    connect(m_pPassword, &QLineEdit::textEdited, this, [this] {
        m_bPasswordEdited = true;
        ShowPlaceholders();
    });
    return NewGroup("Sending ", "sendingGroup", pForm);
}

QWidget* CMailboxSettingsDlg::BuildReturnGroup() {
    m_pReturnName = NewEdit("returnName");
    m_pReturnEmail = NewEdit("returnEmail");
    m_pThisHost = NewEdit("thisHost");
    auto* pForm = new QFormLayout;
    AddRow(pForm, "Your Name:", m_pReturnName);
    AddRow(pForm, "Your Email:", m_pReturnEmail);
    AddRow(pForm, "This Host Name:", m_pThisHost);
    return NewGroup("Return Address", "returnGroup", pForm);
}

QWidget* CMailboxSettingsDlg::BuildCheckingGroup() {
    m_pAutoCheck = NewCheck("Check Mailbox Automatically", "autoCheck");
    m_pRepeatChime = NewCheck("Repeat Chime", "repeatChime");
    m_pPollMinutes = NewEdit("pollMinutes");
    // Accepts digits or nothing at all and puts no limit on the number, so "" and "99999" both get
    // through to the form.
    m_pPollMinutes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_pBeep = NewCheck("Use Beep", "useBeep");
    auto* pForm = new QFormLayout;
    pForm->addRow(m_pAutoCheck);
    pForm->addRow(m_pRepeatChime);
    AddRow(pForm, "Minutes between mail checks", m_pPollMinutes);
    pForm->addRow(m_pBeep);
    // clicked comes from the user, not from setChecked, so loading a stored value does not run
    // OnAutoCheck.
    connect(m_pAutoCheck, &QCheckBox::clicked, this, &CMailboxSettingsDlg::OnAutoCheck);
    return NewGroup("Mail Checking", "checkingGroup", pForm);
}

QWidget* CMailboxSettingsDlg::BuildAdvancedGroup() {
    m_pPopPort = NewEdit("popPort");
    m_pSmtpHost = NewEdit("smtpHost");
    m_pSmtpPort = NewEdit("smtpPort");
    m_pPopSecurity = NewChoice(kPopSecurityChoices, "popSecurity");
    m_pSmtpSecurity = NewChoice(kSmtpSecurityChoices, "smtpSecurity");
    m_pSmtpAuth = NewCheck("Sign in to the SMTP server", "smtpAuth");
    m_pSmtpUsername = NewEdit("smtpUsername");
    m_pSmtpUsername->setPlaceholderText(
        QString::fromLatin1(CMailboxSettingsForm::kPopUsernamePlaceholder));
    m_pSmtpPassword = NewPasswordEdit("smtpPassword");
    m_pTrustedCertFile = NewEdit("trustedCertFile");
    QPushButton* pBrowse = NewButton("Browse...", "browseCertFile");
    auto* pCertRow = new QHBoxLayout;
    pCertRow->addWidget(m_pTrustedCertFile, 1);
    pCertRow->addWidget(pBrowse);

    auto* pForm = new QFormLayout;
    AddRow(pForm, "POP Server Port:", m_pPopPort);
    AddRow(pForm, "SMTP Server:", m_pSmtpHost);
    AddRow(pForm, "SMTP Server Port:", m_pSmtpPort);
    AddRow(pForm, "POP3 connection security:", m_pPopSecurity);
    AddRow(pForm, "SMTP connection security:", m_pSmtpSecurity);
    pForm->addRow(m_pSmtpAuth);
    AddRow(pForm, "SMTP user name:", m_pSmtpUsername);
    AddRow(pForm, "SMTP password:", m_pSmtpPassword);
    // AddRow takes a widget as the field, but here the field is a layout holding the edit and its
    // button. The row is therefore built by hand, with the edit as the label's buddy.
    auto* pCertLabel = new QLabel(QStringLiteral("Trusted certificate file:"));
    pCertLabel->setBuddy(m_pTrustedCertFile);
    pForm->addRow(pCertLabel, pCertRow);

    // activated fires when the user picks an entry, not on setCurrentIndex. With
    // currentIndexChanged, loading the profile would overwrite the stored port with the text the
    // form gives for the new choice.
    connect(m_pPopSecurity, &QComboBox::activated, this, &CMailboxSettingsDlg::OnPopSecurity);
    connect(m_pSmtpSecurity, &QComboBox::activated, this, &CMailboxSettingsDlg::OnSmtpSecurity);
    // toggled also fires when ShowControls changes the box. That is harmless here, as the handler
    // only enables or disables edits, and Open calls it again once all values are in place.
    connect(m_pSmtpAuth, &QCheckBox::toggled, this, &CMailboxSettingsDlg::ShowAccountEnabling);
    connect(m_pSmtpPassword, &QLineEdit::textEdited, this, [this] {
        m_bSmtpPasswordEdited = true;
        ShowPlaceholders();
    });
    connect(pBrowse, &QPushButton::clicked, this, &CMailboxSettingsDlg::OnBrowse);
    m_pAdvancedGroup = NewGroup("Advanced", "advancedGroup", pForm);
    return m_pAdvancedGroup;
}

QWidget* CMailboxSettingsDlg::BuildButtons() {
    QPushButton* pOk = NewButton("OK", "okButton");
    pOk->setDefault(true);
    QPushButton* pCancel = NewButton("Cancel", "cancelButton");
    QPushButton* pHelp = NewButton("&Help", "helpButton");
    QPushButton* pDelete = NewButton("&Delete Mailbox", "deleteButton");
    // This text is a starting value; ShowForm replaces it with the one that fits the form's state.
    m_pToggle = NewButton(CMailboxSettingsForm::kAdvancedText, "advancedButton");
    QPushButton* pFilter = NewButton("&Filter ...", "filterButton");
    auto* pButtons = new QWidget;
    auto* pColumn = new QVBoxLayout(pButtons);
    pColumn->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* pButton : {pOk, pCancel, pHelp, pDelete, m_pToggle, pFilter}) {
        pColumn->addWidget(pButton);
    }
    connect(pOk, &QPushButton::clicked, this, &CMailboxSettingsDlg::OnOk);
    // Cancel goes straight to reject without telling the form, so nothing typed is handed over.
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pHelp, &QPushButton::clicked, this, [this] { m_ui.OpenHelp(); });
    connect(pDelete, &QPushButton::clicked, this, &CMailboxSettingsDlg::OnDelete);
    connect(m_pToggle, &QPushButton::clicked, this, &CMailboxSettingsDlg::OnToggle);
    connect(pFilter, &QPushButton::clicked, this, &CMailboxSettingsDlg::OnFilter);
    return pButtons;
}

// One table serves both directions: ReadControls copies from widget to member, ShowControls from
// member to widget. A new plain text field needs just a row here to take part in both. The
// passwords are left out because their text is never shown back, and they travel with their edited
// flags.
CMailboxSettingsDlg::Bindings<std::string, QLineEdit> CMailboxSettingsDlg::TextBindings() const {
    using C = CMailboxSettingsControls;
    return {{&C::m_strMailboxName, m_pMailboxName},
            {&C::m_strUsername, m_pUsername},
            {&C::m_strHost, m_pHost},
            {&C::m_strReturnName, m_pReturnName},
            {&C::m_strReturnEmail, m_pReturnEmail},
            {&C::m_strThisHost, m_pThisHost},
            {&C::m_strPollMinutes, m_pPollMinutes},
            {&C::m_strPopPort, m_pPopPort},
            {&C::m_strSmtpHost, m_pSmtpHost},
            {&C::m_strSmtpPort, m_pSmtpPort},
            {&C::m_strSmtpUsername, m_pSmtpUsername},
            {&C::m_strTrustedCertFile, m_pTrustedCertFile}};
}

CMailboxSettingsDlg::Bindings<bool, QCheckBox> CMailboxSettingsDlg::CheckBindings() const {
    using C = CMailboxSettingsControls;
    return {{&C::m_bAutoCheck, m_pAutoCheck},
            {&C::m_bRepeatChime, m_pRepeatChime},
            {&C::m_bBeep, m_pBeep},
            {&C::m_bSmtpAuth, m_pSmtpAuth}};
}

void CMailboxSettingsDlg::setVisible(bool bVisible) {
    // show and exec both come through here. Opening only on the first showing keeps what the user
    // has typed if the dialog is hidden and shown again.
    if (bVisible && !m_bOpened) Open();
    QDialog::setVisible(bVisible);
}

void CMailboxSettingsDlg::Open() {
    m_bOpened = true;
    const CMailboxSettingsControls controls = m_form.Open();
    // The widgets must be filled first, since ShowAccountEnabling reads them back.
    ShowControls(controls);
    ShowForm();
    ShowEnabling(CMailboxSettingsForm::CheckingControlsEnabled(controls));
    // Needed even though the check box is connected to it: setChecked(false) on a box that is
    // already clear emits no signal, and the account edits would stay enabled.
    ShowAccountEnabling();
}

// Takes the text as it stands, without checking it, so a port of "abc" reaches the form unchanged.
// The result is a copy; later typing does not alter it.
CMailboxSettingsControls CMailboxSettingsDlg::ReadControls() const {
    CMailboxSettingsControls controls;
    for (const auto& [pValue, pEdit] : TextBindings())
        controls.*pValue = pEdit->text().toStdString();
    for (const auto& [pValue, pCheck] : CheckBindings()) controls.*pValue = pCheck->isChecked();
    controls.m_strPassword = m_pPassword->text().toStdString();
    controls.m_bPasswordEdited = m_bPasswordEdited;
    controls.m_strSmtpPassword = m_pSmtpPassword->text().toStdString();
    controls.m_bSmtpPasswordEdited = m_bSmtpPasswordEdited;
    // The combo index is the stored choice itself, so "STLS" is read as 1. Reordering the entries
    // would change the meaning of saved profiles.
    controls.m_nPopSecurity = m_pPopSecurity->currentIndex();
    controls.m_nSmtpSecurity = m_pSmtpSecurity->currentIndex();
    return controls;
}

// The password edits are left empty: the form never hands out a stored
// password, and the placeholder says that one is kept.
void CMailboxSettingsDlg::ShowControls(const CMailboxSettingsControls& controls) {
    for (const auto& [pValue, pEdit] : TextBindings()) pEdit->setText(Q(controls.*pValue));
    for (const auto& [pValue, pCheck] : CheckBindings()) pCheck->setChecked(controls.*pValue);
    m_pPopSecurity->setCurrentIndex(controls.m_nPopSecurity);
    m_pSmtpSecurity->setCurrentIndex(controls.m_nSmtpSecurity);
    m_pPassword->clear();
    m_pSmtpPassword->clear();
    ShowPlaceholders();
}

// The form picks the text from the whole snapshot, edited flags included, so this runs again on
// each edit of a password. Qt shows a placeholder only while the edit is empty.
void CMailboxSettingsDlg::ShowPlaceholders() {
    const CMailboxSettingsControls controls = ReadControls();
    m_pPassword->setPlaceholderText(QString::fromLatin1(m_form.PasswordPlaceholder(controls)));
    m_pSmtpPassword->setPlaceholderText(
        QString::fromLatin1(m_form.SmtpPasswordPlaceholder(controls)));
}

void CMailboxSettingsDlg::ShowForm() {
    m_pToggle->setText(QString::fromLatin1(m_form.ToggleText()));
    m_pAdvancedGroup->setVisible(m_form.IsAdvancedShown());
    // Hiding or showing the group makes the layout's cached sizes stale. Activating it first makes
    // the height below fit the new form instead of the old one. The fixed size also stops the user
    // from resizing the dialog.
    layout()->activate();
    setFixedSize(m_nFormWidth, layout()->sizeHint().height());
}

void CMailboxSettingsDlg::ShowEnabling(bool bChecking) {
    m_pPollMinutes->setEnabled(bChecking);
    m_pRepeatChime->setEnabled(bChecking);
    m_pBeep->setEnabled(bChecking);
}

// Works from the current widgets rather than stored values, so it can serve both as a signal
// handler and as a step of Open.
void CMailboxSettingsDlg::ShowAccountEnabling() {
    const bool bAccount = CMailboxSettingsForm::SmtpAccountEnabled(ReadControls());
    m_pSmtpUsername->setEnabled(bAccount);
    m_pSmtpPassword->setEnabled(bAccount);
}

void CMailboxSettingsDlg::FocusRefusedField() {
    const std::optional<MailboxSettingsField> field = m_form.RefusedField();
    if (!field) return;
    // Any field other than the first two falls through to the SMTP port, so a new
    // MailboxSettingsField value needs its own case here. Selecting the text lets the user type
    // straight over the refused value.
    QLineEdit* pEdit = *field == MailboxSettingsField::PollMinutes ? m_pPollMinutes
                       : *field == MailboxSettingsField::PopPort   ? m_pPopPort
                                                                   : m_pSmtpPort;
    pEdit->setFocus();
    pEdit->selectAll();
}

void CMailboxSettingsDlg::OnOk() {
    if (m_form.OnOk(ReadControls()) == FormOutcome::Close) {
        accept();
        return;
    }
    // Comes before the focus is set, because the port edits sit in the advanced group and a hidden
    // edit cannot take the focus.
    ShowForm();
    FocusRefusedField();
}

void CMailboxSettingsDlg::OnDelete() {
    // A deletion closes the dialog as accepted, just as OK does, so callers need IsMailboxActive
    // to tell them apart. With any other outcome the dialog stays open.
    if (m_form.OnDelete() == FormOutcome::Close) accept();
}

void CMailboxSettingsDlg::OnToggle() {
    m_form.OnToggle();
    ShowForm();
}

void CMailboxSettingsDlg::OnAutoCheck() {
    // The form's answer decides whether the checking edits are enabled. A refused field is asked
    // for separately, after the layout has been brought up to date.
    ShowEnabling(m_form.OnAutoCheck(ReadControls()));
    ShowForm();
    FocusRefusedField();
}

// Its result does not matter: the filter dialog writes its own keys.
void CMailboxSettingsDlg::OnFilter() {
    CFilterDlg dlg(m_store, m_ui, this);
    dlg.SetMailboxSection(m_form.MailboxSection());
    dlg.exec();
}

void CMailboxSettingsDlg::OnBrowse() {
    // The current text is passed as the starting point, and it stays as it was when nothing is
    // chosen.
    const std::string strChosen = m_fnChooseFile(m_pTrustedCertFile->text().toStdString());
    if (!strChosen.empty()) m_pTrustedCertFile->setText(Q(strChosen));
}

void CMailboxSettingsDlg::OnPopSecurity() {
    // The combo already holds the new choice when activated arrives, so the snapshot carries it
    // along with the present port text. The form's answer replaces that text.
    m_pPopPort->setText(Q(m_form.OnPopSecurityChanged(ReadControls())));
}

void CMailboxSettingsDlg::OnSmtpSecurity() {
    m_pSmtpPort->setText(Q(m_form.OnSmtpSecurityChanged(ReadControls())));
}

}  // namespace pelwick
