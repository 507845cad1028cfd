#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "CCannedReplies.h"
#include "CReceiveScript.h"
#include "platform/ISocket.h"

namespace pelwick::fuzz {

// Hands each new socket the next connection's script. Sockets made after the
// last script meet a server that never answers.
class CReplaySocketFactory final : public ISocketFactory {
public:
    // The script stays readable through the pointer while it is played.
    std::shared_ptr<CReceiveScript> AddConnection(
        CReceiveScript script, std::shared_ptr<const CCannedReplies> pReplies = nullptr);
    std::unique_ptr<ISocket> MakeSocket() override;

private:
    struct CConnection {
        std::shared_ptr<CReceiveScript> pScript;
        std::shared_ptr<const CCannedReplies> pReplies;
    };

    std::mutex m_guard;  // a deletion starts a check worker that makes its own socket
    std::deque<CConnection> m_connections;
};

}  // namespace pelwick::fuzz
