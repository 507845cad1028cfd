#pragma once

#include <cstddef>
#include <string>

namespace pelwick {

// Longest tooltip the tray shows: the tip field holds 63 characters and
// its terminating zero.
inline constexpr std::size_t kTooltipLength = 63;

// The tooltip of an icon just added, before its first update.
inline constexpr char kFirstTooltip[] = "Pelwick";
// The tooltip while a check transfers data.
inline constexpr char kBusyTooltip[] = "Busy transferring data - please wait";

// The tooltip of a mailbox: its error text while in error, otherwise
// "<name>: <count> messages waiting"; cut to kTooltipLength.
std::string MakeTooltipText(const std::string& strMailboxName, bool bError,
                            const std::string& strErrorText, int nCount);

}  // namespace pelwick
