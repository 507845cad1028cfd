/*
 * Prepares text for mail headers: EncodeHeaderWords takes pieces off the front with Utf8CutLength
 * and wraps each one's EncodeBase64 result as its own encoded word.
 */
#include "mail/MimeText.h"

#include <cstdint>

#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

// RFC 2047 allows 75 characters for one encoded word; its frame
// "=?UTF-8?B?" and "?=" takes 12, leaving 63 for Base64, that is 15 groups
// of 4 characters, each carrying 3 bytes.
constexpr std::size_t kMaxBytesPerWord = 45;

}  // namespace

bool IsPlainAscii(std::string_view strText) {
    for (const char ch : strText) {
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
}

std::string EncodeBase64(std::string_view strBytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string strEncoded;
    strEncoded.reserve((strBytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < strBytes.size(); i += 3) {
        // The last group may hold one or two bytes; zero bits fill the rest. The single byte "M"
        // (0x4D) gives the bits 0x4D0000, so "T", "Q" and then "==".
        const std::size_t nGroup = strBytes.size() - i < 3 ? strBytes.size() - i : 3;
        std::uint32_t nBits = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            const auto nByte = j < nGroup ? static_cast<unsigned char>(strBytes[i + j]) : 0u;
            nBits = (nBits << 8) | nByte;
        }
        for (std::size_t j = 0; j < 4; ++j) {
            strEncoded += j <= nGroup ? kAlphabet[(nBits >> (18 - 6 * j)) & 0x3F] : '=';
        }
    }
    return strEncoded;
}

std::string EncodeHeaderWords(std::string_view strUtf8) {
    std::string strWords;
    while (!strUtf8.empty()) {
        // Never 0 while text is left, so each round shortens the view and the loop ends. Empty
        // text gives an empty result, without any encoded word.
        const std::size_t nLength = Utf8CutLength(strUtf8, kMaxBytesPerWord);
        if (!strWords.empty()) strWords += "\r\n ";
        strWords += "=?UTF-8?B?" + EncodeBase64(strUtf8.substr(0, nLength)) + "?=";
        strUtf8.remove_prefix(nLength);
    }
    return strWords;
}

}  // namespace pelwick
