#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelwick {

// A device-independent bitmap: the information header with its colour
// table, and the pixel rows, each padded to whole 32-bit words. Loaded from
// bytes the caller found (the program's embedded picture); drawn by the Qt
// face from the colours RgbPixels gives. Uncompressed, 1, 4, 8 or 24 bits
// per pixel.
class ZbDIBitmap {
public:
    // The information header as laid out in the data, little-endian.
    struct CInfoHeader {
        std::uint32_t nSize = 0;
        std::int32_t nWidth = 0;
        // Positive: rows bottom first. Negative: rows top first.
        std::int32_t nHeight = 0;
        std::uint16_t nPlanes = 0;
        std::uint16_t nBitCount = 0;
        std::uint32_t nCompression = 0;
        std::uint32_t nSizeImage = 0;
        std::int32_t nXPelsPerMeter = 0;
        std::int32_t nYPelsPerMeter = 0;
        std::uint32_t nColoursUsed = 0;
        std::uint32_t nColoursImportant = 0;
    };

    // The fields above: the header's first field gives its length, which
    // later versions of the format made longer.
    static constexpr std::uint32_t kInfoHeaderSize = 40;
    // The longest header version the format has; a longer one is no header.
    static constexpr std::uint32_t kMaxInfoHeaderSize = 124;
    // "BM", file size, two reserved words, offset of the pixels.
    static constexpr std::size_t kFileHeaderSize = 14;
    // Blue, green, red, zero.
    static constexpr std::uint32_t kColourEntrySize = 4;
    // Uncompressed rows; run-length and bit-field forms are not read.
    static constexpr std::uint32_t kCompressionNone = 0;
    // Wider or taller than any screen a picture is shown on: a header
    // claiming more is not believed.
    static constexpr std::int32_t kMaxDimension = 8192;
    // 64 MiB once drawn as 32-bit colours; the splash has 66 181 pixels.
    static constexpr std::uint64_t kMaxPixelCount = 16u * 1024u * 1024u;

    ZbDIBitmap() = default;

    // Colour-table entries for a bit count and the header's used-colour
    // count; none for a bit count other than 1, 4, 8 or 24, or for more
    // colours than the pixels can index.
    static std::optional<std::uint32_t> ColourTableEntries(std::uint16_t nBitCount,
                                                           std::uint32_t nColoursUsed);
    // Bytes of one row, rounded up to whole 32-bit words; exact for every
    // 32-bit width and bit count.
    static std::uint64_t RowSize(std::uint32_t nWidth, std::uint32_t nBitCount);

    // Untrusted: the bytes come from a file or resource. Takes the packed
    // form (information header, colour table, pixels) or a BMP file (the
    // same after a 14-byte file header naming where the pixels start).
    // False, with the bitmap held before kept, unless every size the
    // header gives is believable and lies within the bytes.
    bool Load(std::span<const std::uint8_t> data);

    bool IsLoaded() const { return m_bLoaded; }
    int Width() const { return m_bLoaded ? m_info.nWidth : 0; }
    // Positive whichever way the rows run.
    int Height() const;
    int BitCount() const { return m_bLoaded ? m_info.nBitCount : 0; }
    // Information header and colour table.
    std::span<const std::uint8_t> HeaderBlock() const { return m_headerBlock; }
    std::span<const std::uint8_t> PixelBlock() const { return m_pixelBlock; }
    // Every pixel as 0xFFRRGGBB, top row first, left to right. A colour
    // index past the table gives black.
    std::vector<std::uint32_t> RgbPixels() const;

private:
    std::uint32_t ColourIndex(std::span<const std::uint8_t> row, int nX) const;
    std::uint32_t TableColour(std::uint32_t nIndex) const;
    std::uint32_t PixelAt(std::span<const std::uint8_t> row, int nX) const;
    std::span<const std::uint8_t> Row(int nTopDownY) const;

    CInfoHeader m_info;
    std::vector<std::uint8_t> m_headerBlock;
    std::vector<std::uint8_t> m_pixelBlock;
    bool m_bLoaded = false;
};

}  // namespace pelwick
