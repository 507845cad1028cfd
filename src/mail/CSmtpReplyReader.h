#pragma once

#include <cstddef>
#include <string>

#include "mail/CSmtpReply.h"
#include "platform/ISocket.h"

namespace pelwick {

// Reads whole SMTP replies from a connection. A reply may come in several
// receives and one receive may carry the start of the next reply, so the
// text after the last line handed out is kept for the next call.
class CSmtpReplyReader {
public:
    // Bytes asked for by one receive.
    static constexpr int kReceiveSize = 512;
    // Lines in one reply. EHLO lists one extension a line, and servers have
    // a dozen or two; a server that goes on past this is not talking SMTP.
    static constexpr std::size_t kMaxReplyLines = 100;
    // Bytes in one reply line, its line end not counted. The standard allows
    // 512 with the line end; twice that tolerates wordy servers and still
    // bounds what one reply may make us hold.
    static constexpr std::size_t kMaxLineLength = 1024;

    CSmtpReply ReadReply(ISocket& socket);
    // True when text has come after the last reply handed out: before a TLS
    // start that text would be taken for replies from the TLS side.
    bool HasPending() const { return !m_strPending.empty(); }

private:
    enum class LineStatus { kLine, kNoResponse, kTooLong };

    LineStatus ReadLine(ISocket& socket, std::string& strLine);
    bool ReceiveMore(ISocket& socket);

    std::string m_strPending;  // untrusted: raw bytes from the server
};

}  // namespace pelwick
