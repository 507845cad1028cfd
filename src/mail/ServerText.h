#pragma once

#include <string>
#include <string_view>

namespace pelwick {

// Helpers for text that arrives from a server or a file: untrusted input.

// The n-th field (from 0) of a line split at the separator, CR and LF.
// Asking beyond the last field gives the last field again.
std::string GetField(std::string_view strLine, int nField, char chSeparator);
// Whether the line has the n-th field, so that GetField gives that field and
// not the last one again.
bool HasField(std::string_view strLine, int nField, char chSeparator);

// The number at the start of the text as the C library's atol reads it:
// optional white space and sign, digits up to the first non-digit, 0 when
// there are none. Values beyond the range of long are clamped, never wrapped.
long ParseAtol(std::string_view strText);

// The text with every control character (C0, DEL, and the C1 range as
// UTF-8) replaced by '?', so that nothing a server sends can move a cursor,
// start an escape sequence or break a line where it is shown.
std::string MakeDisplaySafe(std::string_view strText);
// The same, keeping tabs: for message text shown as lines.
std::string MakeDisplaySafeKeepingTabs(std::string_view strText);

}  // namespace pelwick
