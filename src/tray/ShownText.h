#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail/CMsgHeader.h"

namespace pelwick {

// Most bytes of one server field shown in a menu row or a window title:
// a header may run to megabytes, and a row wider than a screen helps nobody.
inline constexpr std::size_t kMaxShownFieldBytes = 200;
// Marks where a shown field was cut.
inline constexpr char kCutMark[] = "...";

// Server text to show: cut to kMaxShownFieldBytes at a character boundary,
// and every control character made safe.
std::string ShortDisplayText(std::string_view strText);

// The same for a menu item, with "&" doubled: it shows as itself and marks
// no access key.
std::string MenuItemText(std::string_view strText);

// The title of a read window: From, Subject and Date, each shown as above,
// with a space between them and every double quote made a space.
std::string ReadWindowTitle(const CMsgHeader& header);

}  // namespace pelwick
