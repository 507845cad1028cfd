#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace pelwick::fuzz {

// What the server side of a replayed connection hands out, receive by
// receive. Fuzz input is read as:
//
//   byte 0      bit 0 set: once every step is played, receives find the peer
//               closed; clear: they fail, as a time-out does
//   then steps, each led by a control byte:
//   0x00-0xFB   a chunk of the next (control byte + 1) bytes
//   0xFC n m b  a chunk of byte b repeated (n * 256 + m + 1) times
//   0xFD        the rest of the input as one chunk
//   0xFE        a receive that finds the peer closed
//   0xFF        a receive that fails
//
// A chunk goes out in receives of at most the size asked for, as a stream
// does, so a chunk longer than one receive continues in the next.
class CReceiveScript {
public:
    void AddChunk(std::string strChunk);
    void AddPeerClosed();
    void AddFailure();
    // Appends the steps the fuzz input describes (untrusted: any bytes).
    void AppendFuzzInput(const std::uint8_t* pData, std::size_t nSize);

    // What one Receive returns: bytes copied, 0 for a closed peer, -1 for a failure.
    int Receive(char* pBuffer, int nLength);
    int Receives() const { return m_nReceives; }
    // Bytes of all chunks not yet handed out, and steps left: bounds what a
    // reader can still be given.
    std::size_t BytesLeft() const;
    std::size_t StepsLeft() const { return m_steps.size(); }
    // The chunks not yet handed out, joined: the stream a reader will see.
    std::string StreamLeft() const;

private:
    enum class Kind { Chunk, PeerClosed, Failure };
    struct Step {
        Kind kind;
        std::string strChunk;
    };

    // Returns the input position after the step that starts there.
    std::size_t AppendStep(const std::uint8_t* pData, std::size_t nSize, std::size_t nAt);

    std::deque<Step> m_steps;
    std::size_t m_nOffset = 0;  // bytes of the first chunk already handed out
    bool m_bClosedAtEnd = false;
    int m_nReceives = 0;
};

}  // namespace pelwick::fuzz
