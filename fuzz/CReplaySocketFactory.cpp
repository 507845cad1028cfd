#include "CReplaySocketFactory.h"

#include "CReplaySocket.h"

namespace pelwick::fuzz {

std::shared_ptr<CReceiveScript> CReplaySocketFactory::AddConnection(CReceiveScript script) {
    auto pScript = std::make_shared<CReceiveScript>(std::move(script));
    std::lock_guard guard(m_guard);
    m_connections.push_back(pScript);
    return pScript;
}

std::unique_ptr<ISocket> CReplaySocketFactory::MakeSocket() {
    std::lock_guard guard(m_guard);
    auto pScript = std::make_shared<CReceiveScript>();
    if (!m_connections.empty()) {
        pScript = m_connections.front();
        m_connections.pop_front();
    }
    return std::make_unique<CReplaySocket>(std::move(pScript));
}

}  // namespace pelwick::fuzz
