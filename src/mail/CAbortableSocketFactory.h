#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "platform/ISocket.h"

namespace pelwick {

// The sockets of one session, all of which another thread can abort at once:
// a program that closes must not wait out a silent server's time-out for
// every check that runs or waits for its host. Must outlive its sockets.
class CAbortableSocketFactory final : public ISocketFactory {
public:
    explicit CAbortableSocketFactory(ISocketFactory& inner) : m_inner(inner) {}

    std::unique_ptr<ISocket> MakeSocket() override;
    // Aborts every socket made and not yet gone, and each one made from now on.
    void AbortAll();
    // Sockets made from now on work again.
    void Allow();
    bool IsAborting();

private:
    class CTrackedSocket;
    void Forget(ISocket* pSocket);

    ISocketFactory& m_inner;
    std::mutex m_guard;
    std::set<ISocket*> m_live;  // guarded: the sockets made, not yet destroyed
    bool m_bAborting = false;   // guarded
};

}  // namespace pelwick
