#pragma once

#include <string>
#include <string_view>

namespace pelwick {

// True when every byte is 7-bit ASCII.
bool IsPlainAscii(std::string_view strText);

// The text as standard Base64 with padding.
std::string EncodeBase64(std::string_view strBytes);

// UTF-8 text as RFC 2047 encoded words (=?UTF-8?B?...?=) for a header
// value. Words are cut between characters, never inside one, and joined by
// a folded line break, which a reader drops between encoded words.
std::string EncodeHeaderWords(std::string_view strUtf8);

}  // namespace pelwick
