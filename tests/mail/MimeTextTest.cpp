/*
 * Checks the encodings that carry non-ASCII text in mail headers: base64 and the encoded words
 * built on it, together with the check for plain ASCII. The folding test builds its expected words
 * with EncodeBase64, so it relies on the base64 vectors holding.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/MimeText.h"

namespace pelwick {
namespace {

TEST(SmtpMimeTextTest, Base64MatchesTheStandardsVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [pszPlain, pszEncoded] : vectors) {
        EXPECT_EQ(EncodeBase64(pszPlain), pszEncoded) << pszPlain;
    }
    // These bytes reach the last two characters of the base64 alphabet, + and /. The explicit
    // length of 3 below keeps the zero byte, which would otherwise end the string.
    EXPECT_EQ(EncodeBase64("\xFF\xFE"), "//4=");
    EXPECT_EQ(EncodeBase64(std::string("\xFB\xFF\x00", 3)), "+/8A");
}

TEST(SmtpMimeTextTest, PlainAsciiIsSevenBitOnly) {
    EXPECT_TRUE(IsPlainAscii(""));
    EXPECT_TRUE(IsPlainAscii("Lunch at 12? ~ \x7F"));
    // The literal is split because the hex escape would otherwise take the letter e as one more
    // digit.
    EXPECT_FALSE(IsPlainAscii("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_FALSE(IsPlainAscii("\x80"));
}

TEST(SmtpMimeTextTest, ShortTextIsOneEncodedWord) {
    EXPECT_EQ(EncodeHeaderWords("Gr\xC3\xBC\xC3\x9F" "e"), "=?UTF-8?B?R3LDvMOfZQ==?=");
}

TEST(SmtpMimeTextTest, LongTextIsFoldedIntoWordsCutBetweenCharacters) {
    // 30 two-byte characters: 45 bytes would end inside the 23rd, so the
    // first word takes 22 (44 bytes) and the second the other 8.
    std::string strText;
    for (int i = 0; i < 30; ++i) strText += "\xC3\xA9";
    const std::string strFirst = "=?UTF-8?B?" + EncodeBase64(strText.substr(0, 44)) + "?=";
    const std::string strSecond = "=?UTF-8?B?" + EncodeBase64(strText.substr(44)) + "?=";

    EXPECT_EQ(EncodeHeaderWords(strText), strFirst + "\r\n " + strSecond);
    // 44 bytes give 60 base64 characters; with 10 for the opening and 2 for the closing that makes
    // 72, within the 75 an encoded word may have.
    EXPECT_LE(strFirst.size(), 75u);
}

}  // namespace
}  // namespace pelwick
