#pragma once

namespace pelwick {

// Caption of the message boxes that name none.
inline constexpr char kApplicationTitle[] = "pelwick";
inline constexpr char kAddIconFailed[] = "Add Tray Icon Failed - sorry we're hosed now.";
// Shown instead of starting an agent when every slot is taken.
inline constexpr char kNoFreeAgentSlot[] =
    "Pelwick can watch at most 10 mailboxes at a time. Ten are watched already, "
    "so no further mailbox is started.";

}  // namespace pelwick
