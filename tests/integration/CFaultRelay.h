#pragma once

// A relay on 127.0.0.1 in front of a real server that stops the server in the
// middle of a conversation. Armed, it waits for a client line that matches a
// command, lets a number of server lines through after it, runs the stop and
// ends the connection there: what the server had sent beyond that point is
// dropped, as if it had died while sending. Unarmed, and after its one cut,
// it relays every byte both ways, one connection at a time.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <string>

#include "integration/CServerThread.h"

namespace pelwick::test {

class CFaultRelay {
public:
    explicit CFaultRelay(int nUpstreamPort);
    // Stops the relay thread and waits for it.
    ~CFaultRelay();
    CFaultRelay(const CFaultRelay&) = delete;
    CFaultRelay& operator=(const CFaultRelay&) = delete;

    // 0 when the relay could not be set up.
    int Port() const { return m_server.Port(); }
    // Takes effect from the next connection on. nReplyLines is at least 1.
    void ArmCut(const std::string& strCommandPattern, int nReplyLines, std::function<void()> stopServer);
    // True once the armed command was seen and the server stopped: a test
    // whose command never came has tested nothing.
    bool HasCut() const { return m_bCut; }

private:
    struct CCut {
        std::regex rxCommand;
        int nReplyLines = 0;
        std::function<void()> stopServer;
    };
    void Serve();
    void RelayOne(int nClientFd);
    std::optional<CCut> ArmedCut();
    void Disarm();

    const int m_nUpstreamPort;
    std::mutex m_guard;
    std::optional<CCut> m_cut;  // guarded
    std::atomic<bool> m_bCut{false};
    CServerThread m_server;
};

}  // namespace pelwick::test
