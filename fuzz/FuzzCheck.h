#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pelwick::fuzz {

// A property every input must keep. Thrown rather than aborted, so that the
// replay test can name the failing file; the fuzzer's main turns it into a
// crash that libFuzzer saves.
inline void FuzzCheck(bool bHolds, const char* pszProperty) {
    if (!bHolds) throw std::logic_error(std::string("fuzz property broken: ") + pszProperty);
}

// True when nothing in the text can move a cursor, start an escape sequence
// or break a line: no C0 control, no DEL, no C1 control encoded as UTF-8.
inline bool IsDisplaySafe(std::string_view str, bool bTabsAllowed = false) {
    for (std::size_t i = 0; i < str.size(); ++i) {
        const auto ch = static_cast<unsigned char>(str[i]);
        if (ch == '\t' && bTabsAllowed) continue;
        if (ch < 0x20 || ch == 0x7F) return false;
        const bool bC1 = ch == 0xC2 && i + 1 < str.size() &&
                         static_cast<unsigned char>(str[i + 1]) >= 0x80 &&
                         static_cast<unsigned char>(str[i + 1]) <= 0x9F;
        if (bC1) return false;
    }
    return true;
}

}  // namespace pelwick::fuzz
