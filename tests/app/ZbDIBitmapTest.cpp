/*
 * Checks the loader for device-independent bitmaps with pictures built in memory, the splash file
 * and a corpus of bad files. PackedDib writes header, colour table and padded rows without using
 * the loader, and BmpFile wraps that in a file header, so an error in the loader cannot hide in
 * the test data. The size calculations are tested first on their own, then decoding, the size
 * limits, replacement and refusal. A refused load must leave the bitmap as it was, whether empty
 * or holding a picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/ZbDIBitmap.h"

namespace pelwick::test {
namespace {

using CBytes = std::vector<std::uint8_t>;
using CPixels = std::vector<std::uint32_t>;

// Located from this source file's path, so the source tree has to be in place when the tests run.
const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();
const std::filesystem::path kCorpus = kHere / "corpus" / "bitmap";
const std::filesystem::path kSplash = kHere / ".." / ".." / "res" / "splash" / "splash.bmp";

// Colours are 0xAARRGGBB with alpha FF, the form RgbPixels returns. PackedDib drops the alpha byte
// when it writes a table.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kInk = 0xFF112233, kPaper = 0xFFAABBCC, kBlack = 0xFF000000;

// Lowest byte first: 2835 in 4 bytes becomes 13 0B 00 00. nBytes must not exceed 8, since a shift
// by 64 or more is undefined.
void PutLittle(CBytes& out, std::uint64_t nValue, int nBytes) {
    for (int i = 0; i < nBytes; ++i) out.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
}

// A packed bitmap written field by field, independent of the loader. Rows
// are given as stored (bottom first unless the height is negative) and
// padded here to 4 bytes.
CBytes PackedDib(std::int32_t nWidth, std::int32_t nHeight, std::uint16_t nBits,
                 const CPixels& table, std::uint32_t nUsed, const std::vector<CBytes>& rows) {
    CBytes out;
    // 40 is the size of the header itself. A negative height goes through unsigned as two's
    // complement, so -2 is written as 0xFFFFFFFE.
    for (std::uint32_t nField : {40u, std::uint32_t(nWidth), std::uint32_t(nHeight)})
        PutLittle(out, nField, 4);
    PutLittle(out, 1, 2);
    PutLittle(out, nBits, 2);
    // Compression and image size are 0, then come both resolutions, the used colour count and the
    // important count. nUsed is not tied to the table's length, so a case can pass 0 and still
    // supply a table.
    for (std::uint32_t nField : {0u, 0u, 2835u, 2835u, nUsed, 0u}) PutLittle(out, nField, 4);
    // A table entry is blue, green, red and a zero byte: kInk is stored as 33 22 11 00.
    for (std::uint32_t nColour : table) PutLittle(out, nColour & 0xFFFFFF, 4);
    for (CBytes row : rows) {
        while (row.size() % 4) row.push_back(0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The same as a BMP file, with nGap bytes between table and pixels.
CBytes BmpFile(const CBytes& dib, std::size_t nPixelStart, std::size_t nGap) {
    // The file header takes 14 bytes. nPixelStart is the offset of the pixels in dib, here 40 plus
    // the table, and must not be larger than dib.
    CBytes out = {'B', 'M'};
    PutLittle(out, 14 + dib.size() + nGap, 4);
    PutLittle(out, 0, 4);
    // With pixels at 48 and a gap of 6 the stored offset is 14 + 48 + 6 = 68.
    PutLittle(out, 14 + nPixelStart + nGap, 4);
    out.insert(out.end(), dib.begin(), dib.begin() + nPixelStart);
    // If the gap were read as pixels, 0xEE would be an index past a two-colour table and show up
    // as black.
    out.insert(out.end(), nGap, 0xEE);
    out.insert(out.end(), dib.begin() + nPixelStart, dib.end());
    return out;
}

// A file that cannot be opened gives an empty vector, not an error.
CBytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(in), {});
}

// 8 bits, 3 by 2, two colours in the table, bottom row first.
CBytes TwoColourPicture() {
    // Takes 40 + 8 + 2 * 4 = 56 bytes. Decoded from the top it reads ink, paper, paper and then
    // paper, ink, paper.
    return PackedDib(3, 2, 8, {kInk, kPaper}, 2, {{1, 0, 1}, {0, 1, 1}});
}

TEST(ZbDIBitmapSizes, ColourTableEntriesByBitCount) {
    // An empty entries value means the combination is refused. A count of 0 stands for the full
    // table, 1 bit gives two entries even when one is announced, and 24 bits gives none whatever
    // the count says. More colours than the bits can index are refused, such as 17 for 4 bits.
    struct CCase {
        std::uint16_t nBits;
        std::uint32_t nUsed;
        std::optional<std::uint32_t> entries;
    } const cases[] = {
        {1, 0, 2},     {1, 1, 2},      {1, 2, 2},       {4, 0, 16},   {4, 5, 5},
        {4, 16, 16},   {8, 0, 256},    {8, 17, 17},     {24, 0, 0},   {24, 300, 0},
        {1, 3, {}},    {4, 17, {}},    {8, 257, {}},    {8, 0xFFFFFFFF, {}},
        {0, 0, {}},    {2, 0, {}},     {16, 0, {}},     {32, 0, {}},  {0xFFFF, 0, {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nBits << " bits, " << c.nUsed << " used");
        EXPECT_EQ(ZbDIBitmap::ColourTableEntries(c.nBits, c.nUsed), c.entries);
    }
}

TEST(ZbDIBitmapSizes, RowsArePaddedToWholeWords) {
    // Row bits are rounded up to 32-bit words: 289 * 24 = 6936 bits need 217 words, which is 868
    // bytes. The last row multiplies the two largest 32-bit values; rounding that product up still
    // fits in 64 bits.
    struct CCase {
        std::uint32_t nWidth, nBits;
        std::uint64_t nBytes;
    } const cases[] = {
        {1, 1, 4},      {32, 1, 4},     {33, 1, 8},    {1, 4, 4},     {8, 4, 4},
        {9, 4, 8},      {1, 8, 4},      {4, 8, 4},     {5, 8, 8},     {1, 24, 4},
        {4, 24, 12},    {5, 24, 16},    {289, 24, 868},
        // Past 32 bits: 0xFFFFFFFF x 24 bits is 12 GiB of row, not a wrapped few bytes.
        {0xFFFFFFFF, 24, 12884901888ull}, {0xFFFFFFFF, 0xFFFFFFFF, 0x1FFFFFFFC0000004ull},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nWidth << " wide, " << c.nBits << " bits");
        EXPECT_EQ(ZbDIBitmap::RowSize(c.nWidth, c.nBits), c.nBytes);
    }
}

TEST(ZbDIBitmapLoad, TheSplashPictureLoads) {
    ZbDIBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(ReadFile(kSplash))) << kSplash;
    EXPECT_TRUE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Width(), 289);
    EXPECT_EQ(bitmap.Height(), 229);
    EXPECT_EQ(bitmap.BitCount(), 24);
    // At 24 bits there is no colour table, so the header block is the bare header.
    EXPECT_EQ(bitmap.HeaderBlock().size(), 40u);
    // A row is 289 * 3 = 867 bytes and one of padding. The pixel block keeps that padding;
    // RgbPixels has none.
    EXPECT_EQ(bitmap.PixelBlock().size(), 868u * 229u);
    EXPECT_EQ(bitmap.RgbPixels().size(), 289u * 229u);
}

TEST(ZbDIBitmapLoad, DecodesEveryDepthAndOrientation) {
    // nHeaderBlock is the header plus its table, 40 + 2 * 4 = 48 for two colours. nPixelBlock
    // counts the padded rows.
    struct CCase {
        const char* pszName;
        CBytes data;
        int nWidth, nHeight;
        std::size_t nHeaderBlock, nPixelBlock;
        // The data hold the bottom row first unless the height is negative. In the first case the
        // stored row 101 is therefore the last three pixels: paper, ink, paper.
        CPixels pixels;  // top row first
    } const cases[] = {
        {"1 bit, leftmost pixel in the high bit",
         PackedDib(3, 2, 1, {kInk, kPaper}, 0, {{0b10100000}, {0b01100000}}), 3, 2, 48, 8,
         {kInk, kPaper, kPaper, kPaper, kInk, kPaper}},
        {"1 bit, 1 wide: rows of 4 bytes",
         PackedDib(1, 3, 1, {kInk, kPaper}, 0, {{0x80}, {0x00}, {0x80}}), 1, 3, 48, 12,
         {kPaper, kInk, kPaper}},
        {"4 bits, used colours set the table, high nibble first",
         PackedDib(3, 1, 4, {kRed, kGreen, kBlue}, 3, {{0x21, 0x00}}), 3, 1, 52, 4,
         {kBlue, kGreen, kRed}},
        {"4 bits, no used count: 16 entries",
         PackedDib(2, 1, 4, CPixels(16, kGreen), 0, {{0xF0}}), 2, 1, 40 + 64, 4,
         {kGreen, kGreen}},
        {"8 bits, no used count: 256 entries",
         PackedDib(1, 1, 8, CPixels(256, kBlue), 0, {{255}}), 1, 1, 40 + 1024, 4, {kBlue}},
        {"8 bits, negative height: top row first",
         PackedDib(2, -2, 8, {kInk, kPaper}, 2, {{0, 1}, {1, 1}}), 2, 2, 48, 8,
         {kInk, kPaper, kPaper, kPaper}},
        {"8 bits, index past the table is black",
         PackedDib(2, 1, 8, {kInk, kPaper}, 2, {{1, 200}}), 2, 1, 48, 4, {kPaper, kBlack}},
        {"24 bits, blue green red, bottom row first",
         PackedDib(2, 2, 24, {}, 0, {{0, 0, 0xFF, 0, 0xFF, 0}, {0xFF, 0, 0, 0x33, 0x22, 0x11}}),
         2, 2, 40, 16, {kBlue, kInk, kRed, kGreen}},
        {"BMP file, pixels where the file header says",
         BmpFile(PackedDib(1, 1, 8, {kInk, kPaper}, 2, {{1}}), 48, 6), 1, 1, 48, 4, {kPaper}},
        {"bytes after the pixels are left alone",
         [] {
             // The picture is complete before the nine extra bytes, so the pixel block must stay
             // at 4 bytes.
             CBytes data = PackedDib(1, 1, 24, {}, 0, {{0, 0xFF, 0}});
             data.insert(data.end(), 9, 0x77);
             return data;
         }(),
         1, 1, 40, 4, {kGreen}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        ZbDIBitmap bitmap;
        ASSERT_TRUE(bitmap.Load(c.data));
        EXPECT_EQ(bitmap.Width(), c.nWidth);
        EXPECT_EQ(bitmap.Height(), c.nHeight);
        EXPECT_EQ(bitmap.HeaderBlock().size(), c.nHeaderBlock);
        EXPECT_EQ(bitmap.PixelBlock().size(), c.nPixelBlock);
        EXPECT_EQ(bitmap.RgbPixels(), c.pixels);
    }
}

// 1-bit pictures with every pixel byte present, so only the size decides.
TEST(ZbDIBitmapLoad, SizesUpToTheLimitsAreBelievedAndNoFurther) {
    constexpr std::int32_t nSide = ZbDIBitmap::kMaxDimension;
    // The division rounds down, so this is the tallest picture of full width within the pixel
    // limit and one more row exceeds it.
    constexpr std::int32_t nFullRows = ZbDIBitmap::kMaxPixelCount / nSide;
    struct CCase {
        std::int32_t nWidth, nHeight;
        bool bBelieved;
    } const cases[] = {
        {nSide, 1, true},          {nSide + 1, 1, false},      {1, nSide, true},
        {1, nSide + 1, false},     {1, -nSide, true},          {1, -nSide - 1, false},
        {nSide, nFullRows, true},  {nSide, nFullRows + 1, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nWidth << " by " << c.nHeight);
        // Eight pixels share a byte, so the width is rounded up to whole bytes; PackedDib adds the
        // padding to 4.
        const CBytes row((c.nWidth + 7) / 8, 0xA5);
        // The height keeps its sign in the header, but the number of rows is its magnitude. The
        // limit applies to both signs alike.
        const CBytes data = PackedDib(c.nWidth, c.nHeight, 1, {kInk, kPaper}, 0,
                                      std::vector<CBytes>(std::abs(c.nHeight), row));
        ZbDIBitmap bitmap;
        EXPECT_EQ(bitmap.Load(data), c.bBelieved);
    }
}

TEST(ZbDIBitmapLoad, ASecondLoadReplacesTheFirst) {
    ZbDIBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(TwoColourPicture()));
    // The second picture is smaller and has no colour table, so anything left from the first would
    // show in the sizes or pixels.
    ASSERT_TRUE(bitmap.Load(PackedDib(1, 1, 24, {}, 0, {{0xFF, 0, 0}})));
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.HeaderBlock().size(), 40u);
    EXPECT_EQ(bitmap.RgbPixels(), CPixels{kBlue});
}

// Every prefix of a good picture stops short of something it announces.
TEST(ZbDIBitmapLoad, EveryTruncationIsRefused) {
    const CBytes packed = TwoColourPicture();
    // One packed picture of 56 bytes and one file of 14 + 56 + 3 = 73 bytes, so cuts also fall
    // inside the file header and the gap.
    const CBytes pictures[] = {packed, BmpFile(packed, 48, 3)};
    for (const CBytes& whole : pictures) {
        for (std::size_t nLength = 0; nLength < whole.size(); ++nLength) {
            SCOPED_TRACE(testing::Message() << nLength << " of " << whole.size() << " bytes");
            // A copy of exactly that length, so reading past it is caught.
            const CBytes prefix(whole.begin(), whole.begin() + nLength);
            ZbDIBitmap bitmap;
            EXPECT_FALSE(bitmap.Load(prefix));
            EXPECT_FALSE(bitmap.IsLoaded());
        }
        // The uncut picture must load, which proves that the refusals above come from the missing
        // bytes.
        ZbDIBitmap bitmap;
        EXPECT_TRUE(bitmap.Load(whole));
    }
}

std::vector<std::filesystem::path> CorpusFiles() {
    // The iterator throws when the directory is missing; a directory without matching files gives
    // an empty list instead.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        const auto ext = entry.path().extension();
        if (ext == ".dib" || ext == ".bmp") files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting gives the same order of cases on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Refused both into an empty bitmap (which stays empty: no sizes) and into
// one holding a picture (which keeps it whole).
TEST(ZbDIBitmapLoad, HostileFilesAreRefused) {
    const std::vector<std::filesystem::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus in " << kCorpus;
    // This one bitmap goes through all the files, so damage done by one refused load would also
    // show at those after it.
    ZbDIBitmap held;
    ASSERT_TRUE(held.Load(TwoColourPicture()));
    // Comparing the pixels as well as the sizes catches a load that had begun to replace the
    // picture before refusing.
    const CPixels heldPixels = held.RgbPixels();
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        const CBytes data = ReadFile(path);
        ZbDIBitmap fresh;
        EXPECT_FALSE(fresh.Load(data));
        EXPECT_FALSE(fresh.IsLoaded());
        EXPECT_EQ(fresh.Width(), 0);
        EXPECT_EQ(fresh.Height(), 0);
        EXPECT_TRUE(fresh.RgbPixels().empty());

        EXPECT_FALSE(held.Load(data));
        EXPECT_TRUE(held.IsLoaded());
        EXPECT_EQ(held.Width(), 3);
        EXPECT_EQ(held.Height(), 2);
        EXPECT_EQ(held.RgbPixels(), heldPixels);
    }
}

}  // namespace
}  // namespace pelwick::test
