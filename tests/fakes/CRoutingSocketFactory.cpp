/*
 * A socket from this factory starts without a server and chooses one at Connect, by host name,
 * from the factory's map. After that it hands data and TLS calls to a CScriptedSocket that plays
 * that host's script. The sockets refer to the map itself, so the factory must outlive them; the
 * map has no lock, so servers have to be added before other threads connect.
 */
#include "fakes/CRoutingSocketFactory.h"

#include <atomic>

namespace pelwick::test {

namespace {

class CRoutedSocket : public ISocket {
public:
    explicit CRoutedSocket(std::map<std::string, CScriptedServer>& servers) : m_servers(servers) {}

    // The host is not known yet, so this always succeeds. The scripted Create runs inside Connect,
    // where a FailCreate step shows up as a failed connect.
    bool Create() override { return true; }
    bool Connect(const std::string& strHost, unsigned nPort) override {
        if (m_bAborted) {
            m_nLastError = kSockECONNABORTED;
            return false;
        }
        const auto it = m_servers.find(strHost);
        if (it == m_servers.end()) {
            m_nLastError = kSockHOST_NOT_FOUND;
            return false;
        }
        // Connecting again replaces the earlier scripted socket. Adding servers to the map does
        // not move this one, so the reference stays good.
        m_pSocket = std::make_unique<CScriptedSocket>(it->second);
        return m_pSocket->Create() && m_pSocket->Connect(strHost, nPort);
    }
    int Send(const char* pData, int nLength) override {
        return m_pSocket && !m_bAborted ? m_pSocket->Send(pData, nLength) : -1;
    }
    int Receive(char* pBuffer, int nLength) override {
        return m_pSocket && !m_bAborted ? m_pSocket->Receive(pBuffer, nLength) : -1;
    }
    void Close() override {
        if (m_pSocket) m_pSocket->Close();
    }
    void ShutdownSend() override {}
    int GetLastError() const override {
        // Before a server is chosen, the error is the one set here, such as that of an unknown
        // host; later it is the scripted socket's.
        return m_pSocket ? m_pSocket->GetLastError() : m_nLastError;
    }
    bool StartTls(const CTlsOptions& options) override {
        if (m_pSocket) return m_pSocket->StartTls(options);
        m_nLastError = kSockENOTCONN;
        return false;
    }
    std::string GetTlsError() const override {
        return m_pSocket ? m_pSocket->GetTlsError() : std::string();
    }
    // Another thread may call it: the socket made at Connect is not touched.
    void Abort() override { m_bAborted = true; }

private:
    std::map<std::string, CScriptedServer>& m_servers;
    std::unique_ptr<CScriptedSocket> m_pSocket;
    int m_nLastError = 0;
    // Atomic because Abort may come from another thread while Connect, Send or Receive reads it.
    std::atomic<bool> m_bAborted{false};
};

}  // namespace

std::unique_ptr<ISocket> CRoutingSocketFactory::MakeSocket() {
    return std::make_unique<CRoutedSocket>(m_servers);
}

}  // namespace pelwick::test
