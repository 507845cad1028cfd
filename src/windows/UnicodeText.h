#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelwick {

// Shown where text holds no valid character.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// UTF-16 little-endian bytes (an even count) as UTF-8; a surrogate that is
// not part of a pair becomes kReplacementCharacter.
std::string Utf16LeToUtf8(std::string_view bytes);

// The UTF-8 character at nPos, moving nPos past it; nothing for a byte that
// begins no valid character (overlong, surrogate, out of range, cut off),
// moving nPos past that byte only.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& nPos);

void AppendUtf8(std::string& text, char32_t chCode);

}  // namespace pelwick
