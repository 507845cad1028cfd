#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"
#include "platform/IMessageWindows.h"
#include "platform/IPopupMenu.h"
#include "platform/ITrayShell.h"
#include "platform/IUserInterface.h"
#include "tray/CMailboxAgent.h"
#include "tray/CMenuMessageTable.h"
#include "tray/ITrayFrame.h"

namespace pelwick {

// A mailbox's two tray menus and the commands behind them, and what its
// read windows ask of it. A command acts on a message row only while the
// row still names the message the menu or the window showed; otherwise it
// does nothing and says so. User-interface thread only.
class CTrayCommands : public IMessageActions {
public:
    using HeaderList = CPopSession::HeaderList;

    CTrayCommands(CMailboxAgent& agent, ITrayFrame& frame, CHostLockMap& hostLocks,
                  IUserInterface& dialogs, IPopupMenu& popupMenu, IMessageWindows& windows);
    CTrayCommands(const CTrayCommands&) = delete;
    CTrayCommands& operator=(const CTrayCommands&) = delete;

    // Shows the click's menu, built from one snapshot of the visible list,
    // and carries out the command picked in it.
    void OnTrayClick(TrayClick click);
    // A command of a menu built from the list shown.
    void OnTrayCommand(int nCommand, const HeaderList& shown);
    void ComposeNewMessage();

    // IMessageActions. Delete acts only for a window opened from this
    // mailbox whose message is still at its row.
    int DeleteMessageOfDocument(std::uint64_t nDocumentId) override;
    int SendMailMessage(CMailMessage message) override;
    void OnDocumentClosed(std::uint64_t nDocumentId) override;

    // The agent is going: from now on the menus and windows reach nothing.
    void Detach();
    const CMenuMessageTable& MenuTable() const { return m_table; }
    // Ids of read windows, unique in the process for its whole run.
    static std::uint64_t NextDocumentId();

private:
    enum class DeleteOutcome { Deleted, Failed, NotListed };
    using SameRecord = bool (*)(const CMsgHeader&, const CMsgHeader&);
    using Command = void (CTrayCommands::*)();
    struct CFixedCommand {
        int nCommand;
        Command command;
    };
    static const CFixedCommand kFixedCommands[];

    bool RunRowCommand(int nCommand, const HeaderList& shown);
    void OpenMessage(std::size_t nRow, const HeaderList& shown);
    void OpenReadWindow(std::size_t nRow, const CMsgHeader& record, const CMailMessage& message);
    void DeleteFromMenu(std::size_t nRow, const HeaderList& shown);
    DeleteOutcome DeleteIfListed(std::size_t nRow, const CMsgHeader& expected, SameRecord isSame);
    void ReportDeletion(DeleteOutcome outcome, const char* pszNotListed);
    std::optional<CMsgHeader> CurrentRecord(std::size_t nRow);
    static bool WasFetchedFrom(const CMsgHeader& fetched, const CMsgHeader& record);

    void OpenHelp();
    void Exit();
    void StopChecking();
    void ResumeChecking();
    void CheckOnce();
    void MailboxSettings();
    void AddMailbox();
    void StopRinging();

    void TellMenuOutOfDate();
    void Tell(const char* pszText, const char* pszCaption, MessageIcon icon);
    CPopSession& Session() { return m_pAgent->Session(); }

    CMailboxAgent* m_pAgent;
    ITrayFrame& m_frame;
    CHostLockMap& m_hostLocks;
    IUserInterface& m_dialogs;
    IPopupMenu& m_popupMenu;
    IMessageWindows& m_windows;
    CMenuMessageTable m_table;
    // The listed record of the message each open read window shows.
    std::map<std::uint64_t, CMsgHeader> m_openRecords;
    // A menu runs the event loop, in which the program may end.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

}  // namespace pelwick
