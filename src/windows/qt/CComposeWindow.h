#pragma once

#include <array>

#include "windows/qt/CMessageFrame.h"

class QGridLayout;
class QLineEdit;
class QWidget;

namespace pelwick {

class CPelwickComposeView;

// A compose window: the bar with To, Subject, CC and From and the Send,
// Close and Help buttons, the message text, and the status bar. Send
// closes it once the server took the message and keeps everything as
// typed when it did not. User-interface thread only.
class CComposeWindow : public CMessageFrame {
    Q_OBJECT

public:
    // The fields and the text start from the message as the document
    // gives them: a reply is addressed to the answered sender.
    CComposeWindow(CQtMessageWindows& windows, IMessageActions& actions, const CMailMessage& start);

protected:
    bool IsEdited() const override;
    void MarkUnedited() override;
    bool MayCloseEdited() override;

private:
    QWidget* BuildMessageBar();
    QLineEdit* AddField(QGridLayout& grid, const char* pszLabel, const char* pszName, int nRow, int nColumn,
                        int nEditColumns = 1);
    std::array<QLineEdit*, 4> Fields() const { return {m_pTo, m_pSubject, m_pCc, m_pFrom}; }
    void ShowFields();
    void CollectFields();
    void OnSend();
    int SendShowingProgress();

    CPelwickComposeView* m_pComposeView;
    QLineEdit* m_pTo = nullptr;
    QLineEdit* m_pSubject = nullptr;
    QLineEdit* m_pCc = nullptr;
    QLineEdit* m_pFrom = nullptr;
};

}  // namespace pelwick
