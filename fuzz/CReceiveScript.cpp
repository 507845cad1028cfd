/*
 * Turns fuzz bytes into a queue of receive results and plays them back. The first byte picks how
 * the stream ends, and each later control byte adds a chunk, a close or a failure. Receive
 * consumes the queue from the front, with an offset into a partly read chunk.
 */
#include "CReceiveScript.h"

#include <algorithm>
#include <cstring>

namespace pelwick::fuzz {

namespace {

constexpr std::uint8_t kLongestPlainChunk = 0xFB;
constexpr std::uint8_t kRepeatedChunk = 0xFC;
constexpr std::uint8_t kRestAsChunk = 0xFD;
constexpr std::uint8_t kPeerClosed = 0xFE;
constexpr std::uint8_t kFailure = 0xFF;
// Length, count high, count low and the byte of a repeated chunk.
constexpr std::size_t kRepeatedChunkBytes = 4;

}  // namespace

void CReceiveScript::AddChunk(std::string strChunk) {
    // An empty chunk would make Receive return 0, which reads as a closed peer.
    if (!strChunk.empty()) m_steps.push_back({Kind::Chunk, std::move(strChunk)});
}

void CReceiveScript::AddPeerClosed() { m_steps.push_back({Kind::PeerClosed, {}}); }

void CReceiveScript::AddFailure() { m_steps.push_back({Kind::Failure, {}}); }

void CReceiveScript::AppendFuzzInput(const std::uint8_t* pData, std::size_t nSize) {
    if (nSize == 0) return;
    m_bClosedAtEnd = (pData[0] & 1) != 0;
    for (std::size_t nAt = 1; nAt < nSize;) nAt = AppendStep(pData, nSize, nAt);
}

std::size_t CReceiveScript::AppendStep(const std::uint8_t* pData, std::size_t nSize,
                                       std::size_t nAt) {
    const std::uint8_t nControl = pData[nAt++];
    const auto text = [&](std::size_t nFrom, std::size_t nLength) {
        return std::string(reinterpret_cast<const char*>(pData) + nFrom, nLength);
    };
    if (nControl <= kLongestPlainChunk) {
        // A control byte of 4 takes the next 5 bytes, or fewer if the input ends first.
        const std::size_t nLength = std::min<std::size_t>(nControl + 1u, nSize - nAt);
        AddChunk(text(nAt, nLength));
        return nAt + nLength;
    }
    switch (nControl) {
        case kRepeatedChunk: {
            // The control byte is already consumed, so three must remain; a truncated step ends
            // the parse.
            if (nSize - nAt < kRepeatedChunkBytes - 1) return nSize;
            // Count bytes 1 and 2 give 1 * 256 + 2 + 1 = 259 repeats; the range is 1 to 65536.
            const std::size_t nCount = pData[nAt] * 256u + pData[nAt + 1] + 1u;
            AddChunk(std::string(nCount, static_cast<char>(pData[nAt + 2])));
            return nAt + kRepeatedChunkBytes - 1;
        }
        case kRestAsChunk:
            AddChunk(text(nAt, nSize - nAt));
            return nSize;
        case kPeerClosed:
            AddPeerClosed();
            break;
        case kFailure:
            AddFailure();
            break;
    }
    return nAt;
}

int CReceiveScript::Receive(char* pBuffer, int nLength) {
    ++m_nReceives;
    // Unlike a queued close or failure, which is used up once, this result repeats on every
    // further call.
    if (m_steps.empty()) return m_bClosedAtEnd ? 0 : -1;
    Step& step = m_steps.front();
    if (step.kind != Kind::Chunk) {
        const int nResult = step.kind == Kind::PeerClosed ? 0 : -1;
        m_steps.pop_front();
        return nResult;
    }
    // One receive never crosses into the next chunk, so chunk borders decide how the client sees
    // its reads split. A negative nLength counts as 0, since the cast would otherwise make it
    // huge.
    const std::size_t nCopied =
        std::min(step.strChunk.size() - m_nOffset, static_cast<std::size_t>(std::max(nLength, 0)));
    std::memcpy(pBuffer, step.strChunk.data() + m_nOffset, nCopied);
    m_nOffset += nCopied;
    if (m_nOffset == step.strChunk.size()) {
        m_steps.pop_front();
        m_nOffset = 0;
    }
    return static_cast<int>(nCopied);
}

std::size_t CReceiveScript::BytesLeft() const { return StreamLeft().size(); }

std::string CReceiveScript::StreamLeft() const {
    std::string strStream;
    for (const Step& step : m_steps) strStream += step.strChunk;
    // The offset belongs to the front chunk, which opens the joined text, so cutting that many
    // bytes leaves what is unread. Closes and failures add no bytes.
    return strStream.substr(std::min(m_nOffset, strStream.size()));
}

}  // namespace pelwick::fuzz
