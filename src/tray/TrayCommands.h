#pragma once

namespace pelwick {

// The command numbers of the two tray menus. A message row is named by
// its position, from 0, in the visible list the menu was built from.
inline constexpr int kCmdHelp = 2001;
inline constexpr int kCmdExit = 2002;
inline constexpr int kCmdCompose = 2005;
inline constexpr int kCmdStopChecking = 2007;
inline constexpr int kCmdResumeChecking = 2008;
inline constexpr int kCmdCheckOnce = 2009;
inline constexpr int kCmdFirstDelete = 2010;  // + row
inline constexpr int kCmdFirstOpen = 2111;    // + row
inline constexpr int kCmdMailboxSettings = 2212;
inline constexpr int kCmdAddMailbox = 2213;
inline constexpr int kCmdStopRinging = 2214;

// Rows each message menu lists: the command ranges above hold 100 each.
inline constexpr int kMaxMenuRows = 100;

}  // namespace pelwick
