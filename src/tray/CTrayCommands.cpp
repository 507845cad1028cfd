/*
 * Turns a click on a mailbox's icon into a menu, and the chosen command into work on that
 * mailbox's agent. Each click takes one snapshot of the headers; it numbers the menu's rows and is
 * compared with the current list before a message is opened or deleted. An opened document gets an
 * id, a row in m_table and a copy of its record in m_openRecords, through which its window can
 * later delete the message. Detach clears all three links, after which calls from windows find no
 * agent.
 */
#include "tray/CTrayCommands.h"

#include <atomic>
#include <charconv>
#include <mutex>

#include "tray/CTrayMenus.h"
#include "tray/MessageIdentity.h"
#include "tray/ShownText.h"
#include "tray/TrayCommands.h"
#include "tray/TrayMessages.h"

namespace pelwick {

// Commands that carry no row number. One found neither here nor in the row ranges does nothing.
const CTrayCommands::CFixedCommand CTrayCommands::kFixedCommands[] = {
    {kCmdCompose, &CTrayCommands::ComposeNewMessage},
    {kCmdHelp, &CTrayCommands::OpenHelp},
    {kCmdExit, &CTrayCommands::Exit},
    {kCmdStopChecking, &CTrayCommands::StopChecking},
    {kCmdResumeChecking, &CTrayCommands::ResumeChecking},
    {kCmdCheckOnce, &CTrayCommands::CheckOnce},
    {kCmdMailboxSettings, &CTrayCommands::MailboxSettings},
    {kCmdAddMailbox, &CTrayCommands::AddMailbox},
    {kCmdStopRinging, &CTrayCommands::StopRinging},
};

CTrayCommands::CTrayCommands(CMailboxAgent& agent, ITrayFrame& frame, CHostLockMap& hostLocks,
                             IUserInterface& dialogs, IPopupMenu& popupMenu,
                             IMessageWindows& windows)
    : m_pAgent(&agent),
      m_frame(frame),
      m_hostLocks(hostLocks),
      m_dialogs(dialogs),
      m_popupMenu(popupMenu),
      m_windows(windows) {}

// The counter is shared by all mailboxes, so ids do not clash between their windows. Counting up
// before returning makes the first id 1, not the value of an empty cell.
std::uint64_t CTrayCommands::NextDocumentId() {
    static std::atomic<std::uint64_t> nLast{CMenuMessageTable::kNoDocument};
    return ++nLast;
}

// Windows may still report their closing after this; OnDocumentClosed then finds nothing to
// remove.
void CTrayCommands::Detach() {
    m_pAgent = nullptr;
    m_table = CMenuMessageTable();
    m_openRecords.clear();
}

// ---- the menus --------------------------------------------------------------

void CTrayCommands::OnTrayClick(TrayClick click) {
    if (m_pAgent == nullptr) return;
    // Menu and command share this snapshot, however the list changes meanwhile.
    const std::shared_ptr<const HeaderList> pShown = Session().GetVisibleHeaders();
    const bool bCommandMenu = click == TrayClick::Left;
    const std::vector<CMenuItem> items =
        bCommandMenu ? CTrayMenus::CommandMenu(Session().m_bCheckingEnabled != 0, *pShown)
                     : CTrayMenus::MessageList(*pShown, m_pAgent->IsRepeatChimeOn());
    // The menu runs the event loop, in which this object may be destroyed, so the test after it
    // must come before any member is used.
    const std::weak_ptr<int> alive = m_pAlive;
    const int nCommand = m_popupMenu.TrackPopupMenu(
        items, bCommandMenu ? MenuPlacement::CommandMenu : MenuPlacement::MessageList);
    if (alive.expired() || nCommand == 0) return;
    OnTrayCommand(nCommand, *pShown);
}

// The agent is tested again because it may have been detached while the menu was open. Fixed
// commands such as StopChecking use the pointer without a test of their own and rely on this one.
void CTrayCommands::OnTrayCommand(int nCommand, const HeaderList& shown) {
    if (m_pAgent == nullptr || RunRowCommand(nCommand, shown)) return;
    for (const CFixedCommand& fixed : kFixedCommands) {
        if (fixed.nCommand == nCommand) {
            (this->*fixed.command)();
            return;
        }
    }
}

bool CTrayCommands::RunRowCommand(int nCommand, const HeaderList& shown) {
    const auto rowIn = [nCommand](int nFirst) -> std::optional<std::size_t> {
        // The range is half open: nFirst + 2 is row 2, while nFirst + kMaxMenuRows is no row of
        // this range.
        if (nCommand < nFirst || nCommand >= nFirst + kMaxMenuRows) return std::nullopt;
        return static_cast<std::size_t>(nCommand - nFirst);
    };
    if (const auto nRow = rowIn(kCmdFirstOpen)) {
        OpenMessage(*nRow, shown);
        return true;
    }
    if (const auto nRow = rowIn(kCmdFirstDelete)) {
        DeleteFromMenu(*nRow, shown);
        return true;
    }
    return false;
}

// ---- opening ----------------------------------------------------------------

void CTrayCommands::OpenMessage(std::size_t nRow, const HeaderList& shown) {
    if (nRow >= shown.size()) return;  // no menu showed such a row
    const CMsgHeader& record = shown[nRow];
    // A row that has changed since the menu was built is turned away before anything is fetched.
    const auto current = CurrentRecord(nRow);
    if (!current || !IsSameListing(*current, record)) {
        TellMenuOutOfDate();
        return;
    }
    CMailMessage message;
    if (!Session().RetrieveMessage(static_cast<int>(nRow), &message)) {
        Tell(kRetrieveFailed, kApplicationTitle, MessageIcon::None);
        return;
    }
    // A scan that ended between the look above and the fetch may have put
    // another message at the row.
    if (!WasFetchedFrom(message.m_header, record)) {
        TellMenuOutOfDate();
        return;
    }
    OpenReadWindow(nRow, record, message);
}

void CTrayCommands::OpenReadWindow(std::size_t nRow, const CMsgHeader& record,
                                   const CMailMessage& message) {
    const std::uint64_t nId = NextDocumentId();
    // Entered before the window exists: it may report its closing at once.
    m_table.Add(nId, static_cast<int>(nRow));
    // The scan's record is kept, not the fetched header, so that a later deletion compares two
    // records that both come from the header list.
    m_openRecords[nId] = record;
    if (!m_windows.OpenReadWindow(nId, message, ReadWindowTitle(message.m_header), *this)) {
        // Takes back both entries made above, since no window will report the closing of this id.
        OnDocumentClosed(nId);
        return;
    }
    m_pAgent->SilenceChime();
}

// The fetch names its record by server number, size and unique id; the
// header fields are those of the whole message, no longer the scan's.
bool CTrayCommands::WasFetchedFrom(const CMsgHeader& fetched, const CMsgHeader& record) {
    // The server number alone would not do: after a deletion the next message takes it over.
    return fetched.m_nIndex == record.m_nIndex && fetched.m_nSize == record.m_nSize &&
           fetched.m_strUid == record.m_strUid;
}

// ---- deleting ---------------------------------------------------------------

void CTrayCommands::DeleteFromMenu(std::size_t nRow, const HeaderList& shown) {
    if (nRow >= shown.size()) return;
    ReportDeletion(DeleteIfListed(nRow, shown[nRow], IsSameListing), kMenuOutOfDate);
}

int CTrayCommands::DeleteMessageOfDocument(std::uint64_t nDocumentId) {
    if (m_pAgent == nullptr) return 0;
    // The table gives the row as it stands now, the record tells which message should be there.
    // With documents opened from rows 2 and 5, deleting the first removes row 2, and the second is
    // then found at row 4.
    const std::optional<int> nRow = m_table.FindRow(nDocumentId);
    const auto it = m_openRecords.find(nDocumentId);
    DeleteOutcome outcome = DeleteOutcome::NotListed;
    if (nRow && it != m_openRecords.end()) {
        outcome = DeleteIfListed(static_cast<std::size_t>(*nRow), it->second, IsSameMessage);
    }
    // Rows move up only when the server has renumbered: after a failure
    // the other windows' rows still hold.
    if (outcome == DeleteOutcome::Deleted) {
        // The row is known here, as only the branch above can yield Deleted. Other documents
        // opened from the same row leave the table with it, so a deletion asked for by their
        // windows ends as NotListed.
        m_table.RemoveRow(*nRow);
    } else {
        m_table.Forget(nDocumentId);
    }
    ReportDeletion(outcome, kDocumentNotListed);
    return outcome == DeleteOutcome::Deleted ? 1 : 0;
}

// The lock ends with this method. The callers show the message box afterwards, so a box left open
// does not hold up checks on the same host.
CTrayCommands::DeleteOutcome CTrayCommands::DeleteIfListed(std::size_t nRow,
                                                           const CMsgHeader& expected,
                                                           SameRecord isSame) {
    // Under the host's lock no check can rebuild the list between this look
    // and the deletion's own.
    std::lock_guard hostLock(m_hostLocks.GetHostLock(Session().GetHost()));
    const auto current = CurrentRecord(nRow);
    if (!current || !isSame(*current, expected)) return DeleteOutcome::NotListed;
    return Session().DeleteMessage(static_cast<int>(nRow)) != 0 ? DeleteOutcome::Deleted
                                                                 : DeleteOutcome::Failed;
}

void CTrayCommands::ReportDeletion(DeleteOutcome outcome, const char* pszNotListed) {
    switch (outcome) {
        case DeleteOutcome::Deleted:
            Tell(kMessageDeleted, kApplicationTitle, MessageIcon::None);
            break;
        case DeleteOutcome::Failed:
            Tell(kDeleteFailed, kDeleteFailedCaption, MessageIcon::Exclamation);
            break;
        case DeleteOutcome::NotListed:
            Tell(pszNotListed, kApplicationTitle, MessageIcon::Exclamation);
            break;
    }
}

std::optional<CMsgHeader> CTrayCommands::CurrentRecord(std::size_t nRow) {
    // The shared pointer keeps this list alive during the lookup, and the record is returned as a
    // copy because the list may go once the pointer does.
    const auto pCurrent = Session().GetVisibleHeaders();
    if (nRow >= pCurrent->size()) return std::nullopt;
    return (*pCurrent)[nRow];
}

// ---- what the windows ask ---------------------------------------------------

int CTrayCommands::SendMailMessage(CMailMessage message) {
    // Mail goes out through the frame's first agent, whichever mailbox the window belongs to.
    return m_frame.SendThroughFirstAgent(std::move(message));
}

void CTrayCommands::OnDocumentClosed(std::uint64_t nDocumentId) {
    m_table.Forget(nDocumentId);
    m_openRecords.erase(nDocumentId);
}

// ---- the other commands -----------------------------------------------------

void CTrayCommands::ComposeNewMessage() {
    if (m_pAgent == nullptr) return;
    CMailMessage start;
    // The sender shown is this mailbox's own, although SendMailMessage hands the mail to the first
    // agent.
    start.m_header.m_strReturnEmail = Session().GetReturnEmail();
    start.m_header.m_strReturnName = Session().GetReturnName();
    (void)m_windows.OpenComposeWindow(start, *this);
}

void CTrayCommands::OpenHelp() { m_dialogs.OpenHelp(); }

void CTrayCommands::Exit() { m_frame.PostExit(); }

void CTrayCommands::StopChecking() {
    m_pAgent->SuspendPolling();
    Session().m_bCheckingEnabled = 0;
}

void CTrayCommands::ResumeChecking() {
    // The check re-arms the poll timer when it ends.
    Session().m_bCheckingEnabled = 1;
    Session().StartCheck();
}

void CTrayCommands::CheckOnce() {
    // The request comes before the check so that this check can take it up. Unlike ResumeChecking,
    // this leaves m_bCheckingEnabled as it is.
    Session().RequestRescan();
    Session().StartCheck();
}

void CTrayCommands::MailboxSettings() {
    const std::string& strSection = m_pAgent->Section();
    // The whole section name must be a number: "3" gives mailbox 3, while "3x" stops before the
    // end and an empty name reports an error, and both return without a change.
    int nMailbox = 0;
    const auto [pEnd, error] =
        std::from_chars(strSection.data(), strSection.data() + strSection.size(), nMailbox);
    // An agent that never started has no mailbox to change.
    if (error != std::errc() || pEnd != strSection.data() + strSection.size() || nMailbox <= 0) {
        return;
    }
    // Polling is suspended before the settings open, so that no timed check starts under the
    // dialog.
    m_pAgent->SuspendPolling();
    m_pAgent->StartMailbox(nMailbox, true, true);
}

// The result can be dropped: when no slot is free, StartNextAgent has already told the user.
void CTrayCommands::AddMailbox() { (void)m_frame.StartNextAgent(0, true); }

void CTrayCommands::StopRinging() { m_pAgent->SilenceChime(); }

void CTrayCommands::TellMenuOutOfDate() {
    Tell(kMenuOutOfDate, kApplicationTitle, MessageIcon::Exclamation);
}

void CTrayCommands::Tell(const char* pszText, const char* pszCaption, MessageIcon icon) {
    (void)m_dialogs.MessageBox(pszText, pszCaption, MessageButtons::Ok, icon);
}

}  // namespace pelwick
