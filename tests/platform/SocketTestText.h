#pragma once

#include <string>

#include "platform/ISocket.h"

namespace pelwick {

// Receives allowed while collecting a short reply.
inline constexpr int kMaxReceives = 50;

// Receives until the text ends with the terminator, the peer closes or a
// receive fails; nLast is the result of the last receive.
inline std::string ReceiveUntil(ISocket& socket, const std::string& strEnd, int& nLast) {
    std::string strReceived;
    char buffer[512];
    for (int i = 0; i < kMaxReceives; ++i) {
        nLast = socket.Receive(buffer, sizeof buffer);
        if (nLast <= 0) break;
        strReceived.append(buffer, static_cast<std::size_t>(nLast));
        if (!strEnd.empty() && strReceived.ends_with(strEnd)) break;
    }
    return strReceived;
}

inline bool SendText(ISocket& socket, const std::string& strText) {
    return socket.Send(strText.data(), static_cast<int>(strText.size())) ==
           static_cast<int>(strText.size());
}

}  // namespace pelwick
