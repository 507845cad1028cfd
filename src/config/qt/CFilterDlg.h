#pragma once

#include <QDialog>
#include <string>

#include "config/CFilterForm.h"

class QCheckBox;
class QLineEdit;

namespace pelwick {

// The "Filter Dialog": the widgets of CFilterForm. Reached from the
// mailbox settings dialog's "&Filter ..." button. User-interface thread only.
class CFilterDlg : public QDialog {
    Q_OBJECT

public:
    CFilterDlg(IProfileStore& store, IUserInterface& ui, QWidget* pParent = nullptr);

    // Before the dialog is shown.
    void SetMailboxSection(const std::string& strSection) { m_form.SetMailboxSection(strSection); }

    // The filter is read when the dialog first shows.
    void setVisible(bool bVisible) override;

private:
    CFilterSettings ReadControls() const;
    void ShowControls(const CFilterSettings& shown);
    void OnReset();
    void OnOk();

    CFilterForm m_form;
    bool m_bOpened = false;
    QLineEdit* m_pTo = nullptr;
    QLineEdit* m_pFrom = nullptr;
    QLineEdit* m_pSubject = nullptr;
    QCheckBox* m_pReverse = nullptr;
};

}  // namespace pelwick
