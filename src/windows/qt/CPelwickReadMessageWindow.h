#pragma once

#include <cstdint>
#include <string>

#include "windows/qt/CMessageFrame.h"

class QLineEdit;

namespace pelwick {

// A read-message window: the message bar with the Subject and the Help,
// Reply, Delete and Close buttons, the message's whole text, editable,
// and the status bar. Printing goes through the shared printer.
// User-interface thread only.
class CPelwickReadMessageWindow : public CMessageFrame {
    Q_OBJECT

public:
    // nDocumentId names the message to its mailbox; 0 for a document that
    // names no message on a server (a file, or File New).
    CPelwickReadMessageWindow(CQtMessageWindows& windows, IMessageActions& actions, std::uint64_t nDocumentId,
                              const CMailMessage& message, const std::string& strTitle);

private:
    void BuildMessageBar();
    void OnReply();
    void OnPrint();
    void OnPrintPreview();

    QLineEdit* m_pSubject = nullptr;
};

}  // namespace pelwick
