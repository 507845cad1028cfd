#pragma once

#include <map>
#include <memory>
#include <string>

#include "fakes/CScriptedServer.h"

namespace pelwick::test {

// Sockets that play the script of the server their host names, so that
// mailboxes checked at the same time each follow their own transcript.
class CRoutingSocketFactory : public ISocketFactory {
public:
    CScriptedServer& Server(const std::string& strHost) { return m_servers[strHost]; }
    std::unique_ptr<ISocket> MakeSocket() override;

private:
    std::map<std::string, CScriptedServer> m_servers;
};

}  // namespace pelwick::test
