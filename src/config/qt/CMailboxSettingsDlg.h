#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/CMailboxSettingsForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace pelwick {

// The "Mailbox Settings" dialog: the widgets of CMailboxSettingsForm,
// which holds every rule. Questions, refusals and Help go through the
// IUserInterface it is given. User-interface thread only.
class CMailboxSettingsDlg : public QDialog {
    Q_OBJECT

public:
    // Gives the chosen file, or empty when the user chose none.
    using FileChooser = std::function<std::string(const std::string& strCurrent)>;

    CMailboxSettingsDlg(IProfileStore& store, IPasswordProtector& protector, IUserInterface& ui,
                        QWidget* pParent = nullptr);

    // Before the dialog is shown.
    void SetMailboxSection(const std::string& strSection) { m_form.SetMailboxSection(strSection); }
    // After it closed with OK: saved (true) or deleted (false).
    bool IsMailboxActive() const { return m_form.IsMailboxActive(); }
    // Replaces the file dialog behind "Browse...".
    void SetFileChooser(FileChooser fnChooser) { m_fnChooseFile = std::move(fnChooser); }

    // One modal run for a mailbox section; true when it closed with OK,
    // which is then saved or deleted as the profile's Active tells.
    static bool Run(IProfileStore& store, IPasswordProtector& protector, IUserInterface& ui,
                    const std::string& strSection, QWidget* pParent = nullptr);

    // The section is read when the dialog first shows.
    void setVisible(bool bVisible) override;

private:
    void BuildControls();
    QWidget* BuildSendingGroup();
    QWidget* BuildReturnGroup();
    QWidget* BuildCheckingGroup();
    QWidget* BuildAdvancedGroup();
    QWidget* BuildButtons();
    template <typename T, typename W>
    using Bindings = std::vector<std::pair<T CMailboxSettingsControls::*, W*>>;
    // The plain edits and check boxes with the control value each shows.
    Bindings<std::string, QLineEdit> TextBindings() const;
    Bindings<bool, QCheckBox> CheckBindings() const;
    void Open();
    CMailboxSettingsControls ReadControls() const;
    void ShowControls(const CMailboxSettingsControls& controls);
    void ShowForm();
    void ShowEnabling(bool bChecking);
    void ShowAccountEnabling();
    void ShowPlaceholders();
    void FocusRefusedField();

    void OnOk();
    void OnDelete();
    void OnToggle();
    void OnAutoCheck();
    void OnFilter();
    void OnBrowse();
    void OnPopSecurity();
    void OnSmtpSecurity();

    CMailboxSettingsForm m_form;
    IProfileStore& m_store;
    IUserInterface& m_ui;
    FileChooser m_fnChooseFile;
    bool m_bOpened = false;
    bool m_bPasswordEdited = false;
    bool m_bSmtpPasswordEdited = false;
    int m_nFormWidth = 0;

    QLineEdit* m_pMailboxName = nullptr;
    QLineEdit* m_pUsername = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pHost = nullptr;
    QLineEdit* m_pReturnName = nullptr;
    QLineEdit* m_pReturnEmail = nullptr;
    QLineEdit* m_pThisHost = nullptr;
    QCheckBox* m_pAutoCheck = nullptr;
    QCheckBox* m_pRepeatChime = nullptr;
    QLineEdit* m_pPollMinutes = nullptr;
    QCheckBox* m_pBeep = nullptr;
    QLineEdit* m_pPopPort = nullptr;
    QLineEdit* m_pSmtpHost = nullptr;
    QLineEdit* m_pSmtpPort = nullptr;
    QComboBox* m_pPopSecurity = nullptr;
    QComboBox* m_pSmtpSecurity = nullptr;
    QCheckBox* m_pSmtpAuth = nullptr;
    QLineEdit* m_pSmtpUsername = nullptr;
    QLineEdit* m_pSmtpPassword = nullptr;
    QLineEdit* m_pTrustedCertFile = nullptr;
    QGroupBox* m_pAdvancedGroup = nullptr;
    QPushButton* m_pToggle = nullptr;
};

}  // namespace pelwick
