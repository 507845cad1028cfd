/*
 * Checks the byte format of length-prefixed strings by writing with CPwkArchiveWriter, reading
 * with CPwkArchiveReader, and comparing against byte sequences spelled out by hand. Narrow strings
 * go through both classes, so the writer's exact output and the reader's result are pinned
 * together. Wide and damaged input is built by hand and goes to the reader alone. A reader moves
 * past what it reads, so the tests also check how many bytes remain after success and after
 * refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows/CPwkArchiveReader.h"
#include "windows/CPwkArchiveWriter.h"
#include "windows/PwkFormat.h"

namespace pelwick::test {
namespace {

// Takes ints because a braced 0xFF would be a narrowing error where char is signed. Zeros are
// appended like other values, so they do not end the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int nValue : values) bytes += static_cast<char>(nValue);
    return bytes;
}

// Uses EXPECT_TRUE since the ASSERT macros need a function returning void; after a failed write
// the caller still gets whatever bytes the writer holds.
std::string Written(const std::string& str) {
    CPwkArchiveWriter writer;
    EXPECT_TRUE(writer.WriteString(str));
    return writer.Bytes();
}

TEST(PwkArchiveTest, EachLengthGetsItsFormAndReadsBack) {
    struct Case {
        std::size_t nLength;
        std::string strLengthBytes;
    };
    // The lengths sit on both sides of each change of form. Up to 254 one byte is enough; 0xFF
    // then announces a little-endian 16-bit length, so 300 (0x012C) gives FF 2C 01. 65534 already
    // needs the 32-bit form, because FF FE FF is the mark that opens a wide string.
    const Case cases[] = {
        {0, Bytes({0x00})},
        {1, Bytes({0x01})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {65536, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nLength);
        std::string str(c.nLength, 'x');
        // A different last byte exposes a read that is shifted or cut by one; back() on an empty
        // string is undefined.
        if (!str.empty()) str.back() = 'y';
        const std::string bytes = Written(str);
        EXPECT_EQ(bytes, c.strLengthBytes + str);

        // The five trailing bytes show that reading stops exactly at the string's end.
        const std::string followed = bytes + "after";
        CPwkArchiveReader reader(followed);
        std::string read;
        ASSERT_TRUE(reader.ReadString(read)) << reader.Error();
        EXPECT_EQ(read, str);
        EXPECT_EQ(reader.Remaining(), 5u);
    }
}

TEST(PwkArchiveTest, BytesAreKeptAsTheyAre) {
    // The explicit count of 7 keeps the embedded zero, which would otherwise end the literal.
    const std::string str = std::string("a\0b\r\n\xFF\xFE", 7) + "\xC3\xA9";
    const std::string bytes = Written(str);
    CPwkArchiveReader reader(bytes);
    std::string read;
    ASSERT_TRUE(reader.ReadString(read));
    EXPECT_EQ(read, str);
}

TEST(PwkArchiveTest, WideStringsAreReadAsUtf8) {
    struct Case {
        const char* pszName;
        std::string bytes;
        std::string strRead;
    };
    const std::string strLongWide = [] {
        std::string units;
        for (int i = 0; i < 300; ++i) units += "h" + std::string(1, '\0');
        return units;
    }();
    // After FF FE FF the length starts again in the same forms and counts 16-bit units, not bytes:
    // 300 units take 600 bytes. The units D83C DF89 join into one four-byte UTF-8 character, while
    // each lone surrogate becomes EF BF BD.
    const Case cases[] = {
        {"one-byte length", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i', 0}), "hi"},
        {"empty", Bytes({0xFF, 0xFE, 0xFF, 0x00}), ""},
        {"16-bit length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}) + strLongWide,
         std::string(300, 'h')},
        {"32-bit length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0xE9, 0}),
         "\xC3\xA9"},
        {"beyond ASCII and a surrogate pair",
         Bytes({0xFF, 0xFE, 0xFF, 0x03, 0xFC, 0x00, 0x3C, 0xD8, 0x89, 0xDF}),
         "\xC3\xBC\xF0\x9F\x8E\x89"},
        {"lone surrogates", Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x3C, 0xD8, 'a', 0, 0x89, 0xDF}),
         "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPwkArchiveReader reader(c.bytes);
        std::string read;
        ASSERT_TRUE(reader.ReadString(read)) << reader.Error();
        EXPECT_EQ(read, c.strRead);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
}

TEST(PwkArchiveTest, DamagedLengthsAreRefusedWithTheirReasonAndReadNothing) {
    using R = CPwkArchiveReader;
    struct Case {
        const char* pszName;
        std::string bytes;
        const char* pszError;
    };
    // The expected reasons also fix their precedence: the largest lengths give kTooLong, although
    // the data ends far sooner as well. A wide count of 2 needs four bytes, so three give
    // kRunsPastEnd.
    const Case cases[] = {
        {"nothing at all", "", R::kEndsInLength},
        {"escape byte only", Bytes({0xFF}), R::kEndsInLength},
        {"16-bit length cut", Bytes({0xFF, 0x10}), R::kEndsInLength},
        {"32-bit length cut", Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x01}), R::kEndsInLength},
        {"wide length missing", Bytes({0xFF, 0xFE, 0xFF}), R::kEndsInLength},
        {"one byte past the end", Bytes({0x04, 'a', 'b', 'c'}), R::kRunsPastEnd},
        {"16-bit length past the end", Bytes({0xFF, 0x2C, 0x01, 'a'}), R::kRunsPastEnd},
        {"32-bit length past the end", Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00, 'a'}),
         R::kRunsPastEnd},
        {"wide half a character short", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 'i'}),
         R::kRunsPastEnd},
        {"largest 32-bit length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}),
         R::kTooLong},
        {"largest wide length",
         Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), R::kTooLong},
        {"wide within wide", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01, 'h', 0}),
         R::kUnknownLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPwkArchiveReader reader(c.bytes);
        std::string read = "unchanged";
        EXPECT_FALSE(reader.ReadString(read));
        EXPECT_EQ(reader.Error(), c.pszError);
        EXPECT_EQ(read, "unchanged");
        // A refused read consumes nothing, not even the length bytes it managed to parse.
        EXPECT_EQ(reader.Remaining(), c.bytes.size());
    }
}

TEST(PwkArchiveTest, TheLongestStringBelievedIsTheLongestWritten) {
    std::string str(kPwkMaxStringBytes, 'x');
    CPwkArchiveWriter writer;
    ASSERT_TRUE(writer.WriteString(str));
    std::string read;
    CPwkArchiveReader reader(writer.Bytes());
    EXPECT_TRUE(reader.ReadString(read));
    EXPECT_EQ(read.size(), kPwkMaxStringBytes);

    // One byte above the limit must be refused before anything is output, so no stray length is
    // left in the archive.
    str += 'x';
    CPwkArchiveWriter refusing;
    EXPECT_FALSE(refusing.WriteString(str));
    EXPECT_TRUE(refusing.Bytes().empty());
}

}  // namespace
}  // namespace pelwick::test
