#pragma once

#include <cstddef>
#include <cstdint>

#include "mail/CPopSession.h"

namespace pelwick {

// The length forms of a .pwk archive string: one byte below kByteEscape;
// kByteEscape and a 16-bit length below kWideMarker; kByteEscape,
// kWordEscape and a 32-bit length. kByteEscape and kWideMarker begin a
// wide string, whose length in 2-byte characters follows in the same forms.
inline constexpr std::uint8_t kPwkByteEscape = 0xFF;
inline constexpr std::uint16_t kPwkWideMarker = 0xFFFE;
inline constexpr std::uint16_t kPwkWordEscape = 0xFFFF;
// The longest length form: the escape byte, the escape word, 32 bits.
inline constexpr std::size_t kPwkLongestLengthBytes = 7;

// The longest string believed: no message this program fetches has a
// longer text, so a longer length is damage, never a message.
inline constexpr std::size_t kPwkMaxStringBytes = CPopSession::kMaxMessageBytes;
static_assert(kPwkMaxStringBytes <= UINT32_MAX, "the longest length form has 32 bits");

// The strings before the rich text: To, From, Subject, MimeVersion, Date, Text.
inline constexpr std::size_t kPwkStringFields = 6;

}  // namespace pelwick
