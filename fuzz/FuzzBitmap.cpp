#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "app/ZbDIBitmap.h"

namespace pelwick::fuzz {

namespace {

using CBytes = std::span<const std::uint8_t>;
using CPixels = std::vector<std::uint32_t>;

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kBlack = kOpaque;
// Where a BMP file names the start of its pixels, counted from the file's start.
constexpr std::size_t kPixelOffsetField = 10;
// Where the information header keeps its height.
constexpr std::size_t kHeightField = 8;

// Read here from the bytes rather than asked of the loader, so that the
// loader's own reading is checked.
std::uint32_t Little32(CBytes data, std::size_t nAt) {
    return std::uint32_t{data[nAt]} | std::uint32_t{data[nAt + 1]} << 8 |
           std::uint32_t{data[nAt + 2]} << 16 | std::uint32_t{data[nAt + 3]} << 24;
}

std::uint32_t Rgb(CBytes bgr) {
    return kOpaque | std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

bool IsFileForm(CBytes data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

// A picture held before each load: 2 by 1, 8 bits, two colours.
ZbDIBitmap HeldPicture() {
    static const std::vector<std::uint8_t> kPacked = [] {
        std::vector<std::uint8_t> bytes(ZbDIBitmap::kInfoHeaderSize, 0);
        bytes[0] = ZbDIBitmap::kInfoHeaderSize;
        bytes[4] = 2;   // width
        bytes[8] = 1;   // height
        bytes[12] = 1;  // planes
        bytes[14] = 8;  // bits
        bytes[32] = 2;  // colours used
        // The table, then the one row: indexes 1 and 0, padded to 4 bytes.
        bytes.insert(bytes.end(), {0x33, 0x22, 0x11, 0x00, 0xCC, 0xBB, 0xAA, 0x00});
        bytes.insert(bytes.end(), {0x01, 0x00, 0x00, 0x00});
        return bytes;
    }();
    ZbDIBitmap bitmap;
    FuzzCheck(bitmap.Load(kPacked), "the held picture loads");
    return bitmap;
}

bool IsEqual(CBytes left, CBytes right) {
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
}

void CheckSizes(const ZbDIBitmap& bitmap) {
    const int nWidth = bitmap.Width();
    const int nHeight = bitmap.Height();
    FuzzCheck(nWidth > 0 && nWidth <= ZbDIBitmap::kMaxDimension && nHeight > 0 &&
                  nHeight <= ZbDIBitmap::kMaxDimension,
              "a loaded picture has believable sides");
    FuzzCheck(std::uint64_t(nWidth) * std::uint64_t(nHeight) <= ZbDIBitmap::kMaxPixelCount,
              "a loaded picture has believable pixels");
    const int nBits = bitmap.BitCount();
    FuzzCheck(nBits == 1 || nBits == 4 || nBits == 8 || nBits == 24, "a loaded depth is known");
    const std::uint64_t nRowBytes =
        ZbDIBitmap::RowSize(std::uint32_t(nWidth), std::uint32_t(nBits));
    FuzzCheck(bitmap.PixelBlock().size() == nRowBytes * std::uint64_t(nHeight),
              "the pixels are whole padded rows");
}

// The blocks are copies of the data, where the data says they are.
void CheckBlocks(const ZbDIBitmap& bitmap, CBytes data) {
    const bool bFile = IsFileForm(data);
    FuzzCheck(!bFile || data.size() >= ZbDIBitmap::kFileHeaderSize, "a BMP file has its header");
    const CBytes dib = bFile ? data.subspan(ZbDIBitmap::kFileHeaderSize) : data;
    const CBytes header = bitmap.HeaderBlock();
    FuzzCheck(header.size() >= ZbDIBitmap::kInfoHeaderSize && header.size() <= dib.size(),
              "the header lies within the data");
    FuzzCheck(IsEqual(header, dib.first(header.size())), "the header is the data's");
    const std::uint64_t nPixelStart =
        bFile ? Little32(data, kPixelOffsetField) - ZbDIBitmap::kFileHeaderSize : header.size();
    const CBytes pixels = bitmap.PixelBlock();
    FuzzCheck(nPixelStart >= header.size() && nPixelStart <= dib.size() &&
                  pixels.size() <= dib.size() - nPixelStart,
              "the pixels lie within the data, after the header");
    FuzzCheck(IsEqual(pixels, dib.subspan(nPixelStart, pixels.size())),
              "the pixels are the data's, where it says");
}

// The colours a table of the header block gives, and black for an index past it.
std::unordered_set<std::uint32_t> TableColours(CBytes header) {
    constexpr std::size_t nEntry = ZbDIBitmap::kColourEntrySize;
    std::unordered_set<std::uint32_t> colours = {kBlack};
    for (std::size_t nAt = Little32(header, 0); nAt + nEntry <= header.size(); nAt += nEntry)
        colours.insert(Rgb(header.subspan(nAt, 3)));
    return colours;
}

// The top-left pixel, decoded here from the stored rows.
std::uint32_t FirstPixel(const ZbDIBitmap& bitmap) {
    const CBytes header = bitmap.HeaderBlock();
    const bool bBottomFirst = static_cast<std::int32_t>(Little32(header, kHeightField)) > 0;
    const std::size_t nRowBytes = bitmap.PixelBlock().size() / std::size_t(bitmap.Height());
    const std::size_t nTopRow = bBottomFirst ? std::size_t(bitmap.Height() - 1) : 0;
    const CBytes topRow = bitmap.PixelBlock().subspan(nTopRow * nRowBytes, nRowBytes);
    if (bitmap.BitCount() == 24) return Rgb(topRow);
    const std::uint32_t nIndex = topRow[0] >> (8 - bitmap.BitCount());
    const std::size_t nAt =
        Little32(header, 0) + std::size_t{nIndex} * ZbDIBitmap::kColourEntrySize;
    const bool bInTable = nAt + ZbDIBitmap::kColourEntrySize <= header.size();
    return bInTable ? Rgb(header.subspan(nAt, 3)) : kBlack;
}

void CheckPixels(const ZbDIBitmap& bitmap, const CPixels& pixels) {
    FuzzCheck(pixels.size() == std::size_t(bitmap.Width()) * std::size_t(bitmap.Height()),
              "one colour per pixel");
    FuzzCheck(pixels.front() == FirstPixel(bitmap),
              "the top row comes first, leftmost pixel first");
    if (bitmap.BitCount() == 24) {
        for (std::uint32_t nPixel : pixels)
            FuzzCheck((nPixel & kOpaque) == kOpaque, "every pixel is opaque");
        return;
    }
    const std::unordered_set<std::uint32_t> colours = TableColours(bitmap.HeaderBlock());
    for (std::uint32_t nPixel : pixels)
        FuzzCheck(colours.contains(nPixel), "an indexed pixel has a table colour or black");
}

void CheckEmpty(const ZbDIBitmap& bitmap) {
    FuzzCheck(!bitmap.IsLoaded() && bitmap.Width() == 0 && bitmap.Height() == 0 &&
                  bitmap.BitCount() == 0 && bitmap.RgbPixels().empty(),
              "a refused picture leaves an empty bitmap empty");
}

}  // namespace

// The bitmap loader on a packed bitmap or a BMP file, loaded into an empty
// bitmap and into one that holds a picture already.
void FuzzBitmap(const std::uint8_t* pData, std::size_t nSize) {
    const CBytes data(pData, nSize);
    ZbDIBitmap fresh;
    const bool bLoaded = fresh.Load(data);
    CPixels pixels;
    if (bLoaded) {
        FuzzCheck(fresh.IsLoaded(), "a loaded picture says so");
        CheckSizes(fresh);
        CheckBlocks(fresh, data);
        pixels = fresh.RgbPixels();
        CheckPixels(fresh, pixels);
    } else {
        CheckEmpty(fresh);
    }

    ZbDIBitmap held = HeldPicture();
    const CPixels heldPixels = held.RgbPixels();
    const int nHeldWidth = held.Width();
    FuzzCheck(held.Load(data) == bLoaded, "what was held does not change the outcome");
    const bool bAsExpected = bLoaded ? held.Width() == fresh.Width() && held.RgbPixels() == pixels
                                     : held.Width() == nHeldWidth && held.RgbPixels() == heldPixels;
    FuzzCheck(bAsExpected, "a load replaces the picture whole, a refusal keeps it whole");
}

}  // namespace pelwick::fuzz
