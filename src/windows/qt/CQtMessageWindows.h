#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>

#include "platform/IMessageWindows.h"
#include "platform/IUserInterface.h"

class QMainWindow;
class QPrinter;
class QPushButton;
class QToolBar;
class QWidget;

namespace pelwick {

class CMessageFrame;

// Opens the read and compose windows, each a visible top-level window
// that deletes itself when closed, and holds what they share: the printer
// settings, the message boxes and the program's end. User-interface thread
// only.
class CQtMessageWindows : public IMessageWindows {
public:
    explicit CQtMessageWindows(IUserInterface& dialogs);
    // Windows still open go without a word to their mailboxes: the program
    // is ending.
    ~CQtMessageWindows() override;
    CQtMessageWindows(const CQtMessageWindows&) = delete;
    CQtMessageWindows& operator=(const CQtMessageWindows&) = delete;

    bool OpenReadWindow(std::uint64_t nDocumentId, const CMailMessage& message, const std::string& strTitle,
                        IMessageActions& actions) override;
    bool OpenComposeWindow(const CMailMessage& start, IMessageActions& actions) override;
    // A .pwk file in a read window that names no message on a server;
    // false, with the reason shown, when the file cannot be read.
    bool OpenFile(const std::string& strPath, IMessageActions& actions);
    // The kinds File New offers, by the names it shows them with.
    enum class NewKind { Read, Compose };
    static constexpr char kNewReadName[] = "Pelwick";
    static constexpr char kNewComposeName[] = "New Mail Message";
    // File New: the user picks the kind of window, which opens empty.
    void OpenNewDocument(QWidget* pParent, IMessageActions& actions);
    void OpenEmpty(NewKind kind, IMessageActions& actions);

    // What a window's Exit does to end the program; without one the event
    // loop ends.
    void SetExitHandler(std::function<void()> fnExit) { m_fnExit = std::move(fnExit); }
    void Exit() const;
    void Tell(const std::string& strText) const;
    IUserInterface& Dialogs() { return m_dialogs; }
    QPrinter& Printer();
    // The windows open now, oldest first.
    std::vector<CMessageFrame*> OpenWindows() const;

    // What the file dialogs offer, and a file's document title.
    static QString FileFilter();
    static QString FileSuffix();
    static std::string FileTitle(const std::string& strPath);
    // The bar across a window's top, which the user may move to any side.
    static QToolBar* AddMessageBar(QMainWindow& window);
    static QPushButton* NewButton(const char* pszText, const char* pszName);

private:
    bool Show(CMessageFrame* pWindow);

    IUserInterface& m_dialogs;
    std::function<void()> m_fnExit;
    std::unique_ptr<QPrinter> m_pPrinter;  // made when first used
    std::vector<QPointer<CMessageFrame>> m_windows;
};

}  // namespace pelwick
