/*
 * Turns the bytes of a BMP file or a packed bitmap into two owned blocks, and those into 32-bit
 * colours on request. Load narrows the input in steps: the file header is stripped, the
 * information header read, its fields judged, and the resulting sizes compared with the bytes at
 * hand. The order matters, as the arithmetic of each step rests on limits set by the one before.
 * RgbPixels then goes through Row, PixelAt, ColourIndex and TableColour, which take row and column
 * on trust and rely on what Load accepted.
 */
#include "app/ZbDIBitmap.h"

#include <cstdlib>
#include <utility>

namespace pelwick {
namespace {

using CBytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kFileMagic[] = {'B', 'M'};
constexpr std::size_t kPixelOffsetField = 10;
constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kBlack = kOpaque;

// Callers have checked that the bytes read lie within the data.
std::uint16_t ReadU16(CBytes data, std::size_t nAt) {
    return static_cast<std::uint16_t>(data[nAt] | data[nAt + 1] << 8);
}

std::uint32_t ReadU32(CBytes data, std::size_t nAt) {
    // Each byte is widened first, so the shifts work on unsigned 32-bit values and not on the int
    // a byte would be promoted to.
    return std::uint32_t{data[nAt]} | std::uint32_t{data[nAt + 1]} << 8 |
           std::uint32_t{data[nAt + 2]} << 16 | std::uint32_t{data[nAt + 3]} << 24;
}

std::int32_t ReadI32(CBytes data, std::size_t nAt) {
    // Bytes FF FF FF FF become -1 here; a top-first bitmap's negative height arrives this way.
    return static_cast<std::int32_t>(ReadU32(data, nAt));
}

std::uint32_t Rgb(std::uint8_t nRed, std::uint8_t nGreen, std::uint8_t nBlue) {
    return kOpaque | std::uint32_t{nRed} << 16 | std::uint32_t{nGreen} << 8 | nBlue;
}

bool IsFileForm(CBytes data) {
    return data.size() >= 2 && data[0] == kFileMagic[0] && data[1] == kFileMagic[1];
}

std::optional<ZbDIBitmap::CInfoHeader> ReadInfoHeader(CBytes dib) {
    if (dib.size() < ZbDIBitmap::kInfoHeaderSize) return std::nullopt;
    ZbDIBitmap::CInfoHeader info;
    info.nSize = ReadU32(dib, 0);
    info.nWidth = ReadI32(dib, 4);
    info.nHeight = ReadI32(dib, 8);
    info.nPlanes = ReadU16(dib, 12);
    info.nBitCount = ReadU16(dib, 14);
    info.nCompression = ReadU32(dib, 16);
    info.nSizeImage = ReadU32(dib, 20);
    info.nXPelsPerMeter = ReadI32(dib, 24);
    info.nYPelsPerMeter = ReadI32(dib, 28);
    info.nColoursUsed = ReadU32(dib, 32);
    info.nColoursImportant = ReadU32(dib, 36);
    // The colour table is later looked up at nSize, so a length outside 40 to 124, or past the
    // data, has to stop here.
    if (info.nSize < ZbDIBitmap::kInfoHeaderSize || info.nSize > ZbDIBitmap::kMaxInfoHeaderSize ||
        info.nSize > dib.size())
        return std::nullopt;
    return info;
}

// Only for a height within the limits: the most negative one has no
// positive twin.
std::uint64_t RowCount(const ZbDIBitmap::CInfoHeader& info) {
    return static_cast<std::uint64_t>(std::abs(info.nHeight));
}

bool IsBelievable(const ZbDIBitmap::CInfoHeader& info) {
    constexpr std::int32_t nMax = ZbDIBitmap::kMaxDimension;
    if (info.nPlanes != 1 || info.nCompression != ZbDIBitmap::kCompressionNone) return false;
    if (info.nWidth <= 0 || info.nWidth > nMax) return false;
    // Both signs are bounded before RowCount is called, which keeps the most negative height away
    // from std::abs.
    if (info.nHeight == 0 || info.nHeight > nMax || info.nHeight < -nMax) return false;
    // The side limits alone would let through 8192 x 8192 = 67,108,864 pixels, four times
    // kMaxPixelCount, hence the separate test of the product.
    const std::uint64_t nPixels = std::uint64_t(info.nWidth) * RowCount(info);
    return nPixels <= ZbDIBitmap::kMaxPixelCount &&
           ZbDIBitmap::ColourTableEntries(info.nBitCount, info.nColoursUsed).has_value();
}

// Information header and colour table, of a header found believable.
std::uint64_t HeaderBytes(const ZbDIBitmap::CInfoHeader& info) {
    // The optional is dereferenced untested, so IsBelievable must have passed. An 8-bit bitmap
    // with a 40-byte header and a used-colour count of 0 gives 40 + 256 * 4 = 1064.
    return info.nSize +
           std::uint64_t{*ZbDIBitmap::ColourTableEntries(info.nBitCount, info.nColoursUsed)} *
               ZbDIBitmap::kColourEntrySize;
}

std::uint64_t RowBytes(const ZbDIBitmap::CInfoHeader& info) {
    return ZbDIBitmap::RowSize(static_cast<std::uint32_t>(info.nWidth), info.nBitCount);
}

// Where the information header starts, and for a BMP file where the pixels
// start counted from it; false for a file header that lies.
bool SkipFileHeader(CBytes& data, std::optional<std::uint64_t>& nPixelOffset) {
    // Packed data is left as it is, with no pixel offset. It cannot be mistaken for a file if its
    // header is acceptable: "BM" read as the low bytes of nSize gives at least 19778, far above
    // the limit of 124.
    if (!IsFileForm(data)) return true;
    if (data.size() < ZbDIBitmap::kFileHeaderSize) return false;
    const std::uint32_t nFromFileStart = ReadU32(data, kPixelOffsetField);
    // Without this test the unsigned subtraction below would wrap. A usual offset of 54 becomes
    // 40, counted from the information header.
    if (nFromFileStart < ZbDIBitmap::kFileHeaderSize) return false;
    nPixelOffset = nFromFileStart - ZbDIBitmap::kFileHeaderSize;
    data = data.subspan(ZbDIBitmap::kFileHeaderSize);
    return true;
}

}  // namespace

std::optional<std::uint32_t> ZbDIBitmap::ColourTableEntries(std::uint16_t nBitCount,
                                                            std::uint32_t nColoursUsed) {
    switch (nBitCount) {
    case 24:
        return 0;
    case 1:
    case 4:
    case 8: {
        const std::uint32_t nIndexable = 1u << nBitCount;
        // A larger count would claim entries no pixel can reach; a smaller one is kept, and
        // TableColour deals with indices beyond it.
        if (nColoursUsed > nIndexable) return std::nullopt;
        // Two colours need no count: a 1-bit table always has both.
        if (nBitCount == 1 || nColoursUsed == 0) return nIndexable;
        return nColoursUsed;
    }
    default:
        return std::nullopt;
    }
}

// Rounds the bits up to whole words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
// 12 bytes of which the last 3 are padding.
std::uint64_t ZbDIBitmap::RowSize(std::uint32_t nWidth, std::uint32_t nBitCount) {
    // At most (2^32 - 1)^2 + 31 bits: within 64 bits.
    return (std::uint64_t{nWidth} * nBitCount + 31) / 32 * 4;
}

bool ZbDIBitmap::Load(std::span<const std::uint8_t> data) {
    CBytes dib = data;
    std::optional<std::uint64_t> nPixelOffset;
    if (!SkipFileHeader(dib, nPixelOffset)) return false;
    const std::optional<CInfoHeader> info = ReadInfoHeader(dib);
    if (!info || !IsBelievable(*info)) return false;

    const std::uint64_t nHeaderBytes = HeaderBytes(*info);
    // Packed pixels follow the colour table directly. A file's own offset may leave a gap after
    // the table but may not point into it.
    const std::uint64_t nPixelStart = nPixelOffset.value_or(nHeaderBytes);
    const std::uint64_t nPixelBytes = RowBytes(*info) * RowCount(*info);
    // The start is compared with the size before it is subtracted from it; the other way round, a
    // start past the end would wrap to a huge remainder and pass.
    if (nPixelStart < nHeaderBytes || nPixelStart > dib.size() ||
        nPixelBytes > dib.size() - nPixelStart)
        return false;

    // Built aside so that a failed allocation leaves the old bitmap whole.
    std::vector<std::uint8_t> headerBlock(dib.begin(), dib.begin() + nHeaderBytes);
    std::vector<std::uint8_t> pixelBlock(dib.begin() + nPixelStart,
                                         dib.begin() + nPixelStart + nPixelBytes);
    m_headerBlock = std::move(headerBlock);
    m_pixelBlock = std::move(pixelBlock);
    m_info = *info;
    m_bLoaded = true;
    return true;
}

int ZbDIBitmap::Height() const {
    return m_bLoaded ? static_cast<int>(RowCount(m_info)) : 0;
}

std::vector<std::uint32_t> ZbDIBitmap::RgbPixels() const {
    std::vector<std::uint32_t> pixels;
    // With nothing loaded, Width and Height are both 0 and the result is empty.
    pixels.reserve(static_cast<std::size_t>(Width()) * Height());
    for (int nY = 0; nY < Height(); ++nY) {
        const CBytes row = Row(nY);
        for (int nX = 0; nX < Width(); ++nX) pixels.push_back(PixelAt(row, nX));
    }
    return pixels;
}

std::span<const std::uint8_t> ZbDIBitmap::Row(int nTopDownY) const {
    const bool bBottomFirst = m_info.nHeight > 0;
    // In a bottom-first bitmap of height 3, top row 0 is stored row 2 and row 2 is stored row 0.
    // The argument must lie in 0 to Height() - 1.
    const int nStored = bBottomFirst ? Height() - 1 - nTopDownY : nTopDownY;
    const std::size_t nRowBytes = RowBytes(m_info);
    return CBytes(m_pixelBlock).subspan(nStored * nRowBytes, nRowBytes);
}

std::uint32_t ZbDIBitmap::PixelAt(std::span<const std::uint8_t> row, int nX) const {
    if (m_info.nBitCount == 24) {
        const std::size_t nAt = static_cast<std::size_t>(nX) * 3;
        // The data holds blue, green, red, so the bytes are taken in reverse.
        return Rgb(row[nAt + 2], row[nAt + 1], row[nAt]);
    }
    return TableColour(ColourIndex(row, nX));
}

// Leftmost pixel in the highest bits of its byte.
std::uint32_t ZbDIBitmap::ColourIndex(std::span<const std::uint8_t> row, int nX) const {
    // For 1, 4 and 8 bits only: 24 would make nPerByte zero and the division fail. With 4 bits,
    // pixel 3 is in byte 1 with shift 8 - 4 * 2 = 0, the low half; pixel 2 has shift 4, the high
    // half.
    const unsigned nBits = m_info.nBitCount;
    const unsigned nPerByte = 8 / nBits;
    const unsigned nShift = 8 - nBits * (nX % nPerByte + 1);
    return (row[nX / nPerByte] >> nShift) & ((1u << nBits) - 1);
}

std::uint32_t ZbDIBitmap::TableColour(std::uint32_t nIndex) const {
    // The block holds exactly header and table, so its length gives the entry count. With 16
    // colours after a 40-byte header it is 104 bytes long, (104 - 40) / 4 = 16, and index 200
    // comes out black.
    const std::size_t nEntries = (m_headerBlock.size() - m_info.nSize) / kColourEntrySize;
    if (nIndex >= nEntries) return kBlack;
    const std::size_t nAt = m_info.nSize + std::size_t{nIndex} * kColourEntrySize;
    return Rgb(m_headerBlock[nAt + 2], m_headerBlock[nAt + 1], m_headerBlock[nAt]);
}

}  // namespace pelwick
