/*
 * Queues scripted connections and gives them to new sockets in the order they were added; the
 * mutex guards the queue, not the scripts.
 */
#include "CReplaySocketFactory.h"

#include "CReplaySocket.h"

namespace pelwick::fuzz {

std::shared_ptr<CReceiveScript> CReplaySocketFactory::AddConnection(
    CReceiveScript script, std::shared_ptr<const CCannedReplies> pReplies) {
    auto pScript = std::make_shared<CReceiveScript>(std::move(script));
    std::lock_guard guard(m_guard);
    m_connections.push_back({pScript, std::move(pReplies)});
    return pScript;
}

std::unique_ptr<ISocket> CReplaySocketFactory::MakeSocket() {
    std::lock_guard guard(m_guard);
    if (m_connections.empty()) {
        // With no steps and its closed-at-end flag clear, this script makes receives fail instead
        // of finding the peer closed.
        return std::make_unique<CReplaySocket>(std::make_shared<CReceiveScript>());
    }
    CConnection connection = std::move(m_connections.front());
    m_connections.pop_front();
    return std::make_unique<CReplaySocket>(std::move(connection.pScript),
                                           std::move(connection.pReplies));
}

}  // namespace pelwick::fuzz
