#pragma once

namespace pelwick {

// Caption of the message boxes that name none.
inline constexpr char kApplicationTitle[] = "pelwick";
inline constexpr char kAddIconFailed[] = "Add Tray Icon Failed - sorry we're hosed now.";
// Shown instead of starting an agent when every slot is taken.
inline constexpr char kNoFreeAgentSlot[] =
    "Pelwick can watch at most 10 mailboxes at a time. Ten are watched already, "
    "so no further mailbox is started.";

// The command menu.
inline constexpr char kMenuCompose[] = "Compose a Mail Message";
inline constexpr char kMenuStopChecking[] = "Stop Checking Mail";
inline constexpr char kMenuResumeChecking[] = "Resume Checking Mail";
inline constexpr char kMenuCheckOnce[] = "Check Mail One Time";
inline constexpr char kMenuDeleteMessage[] = "Delete Message";
inline constexpr char kMenuNothingToDelete[] = "No Messages to Delete";
inline constexpr char kMenuMailboxSettings[] = "Mailbox Settings";
inline constexpr char kMenuAddMailbox[] = "Add Mailbox";
inline constexpr char kMenuHelp[] = "Help";
inline constexpr char kMenuExit[] = "Exit";
// The message list.
inline constexpr char kMenuStopRinging[] = "Stop ringing until next new message";

// What the menu commands report.
inline constexpr char kRetrieveFailed[] = "Couldn't get mail message";
inline constexpr char kMessageDeleted[] = "Message Deleted";
inline constexpr char kDeleteFailed[] = "Error: Message was not deleted!";
inline constexpr char kDeleteFailedCaption[] = "POP Error";
// A menu built from a list that a check has rebuilt since: its rows may
// name other messages now.
inline constexpr char kMenuOutOfDate[] =
    "The list of waiting messages changed while the menu was open, so nothing was done. "
    "Open the menu again.";
// A read window whose message is no longer at its place in the list.
inline constexpr char kDocumentNotListed[] =
    "This message is no longer where it was in the mailbox's list of waiting messages, so "
    "nothing was deleted. Delete it from the mailbox's menu in the notification area.";

}  // namespace pelwick
