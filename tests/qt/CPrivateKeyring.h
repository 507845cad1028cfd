#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace pelwick::test {

// A Secret Service of the test's own: a private D-Bus session bus with a
// gnome-keyring-daemon on it, unlocked with a throwaway password, its
// keyrings in a temporary folder. Both daemons are stopped by Stop or at
// destruction; nothing of the user's session is touched.
class CPrivateKeyring {
public:
    CPrivateKeyring() = default;
    ~CPrivateKeyring();
    CPrivateKeyring(const CPrivateKeyring&) = delete;
    CPrivateKeyring& operator=(const CPrivateKeyring&) = delete;

    // False, with the reason, when a daemon is missing or does not come up.
    bool Start(std::string& strWhyNot);
    void Stop();
    // The bus address to put into DBUS_SESSION_BUS_ADDRESS.
    const QByteArray& BusAddress() const { return m_busAddress; }

private:
    bool StartBus(std::string& strWhyNot);
    bool StartKeyring(std::string& strWhyNot);
    bool SecretServiceOnBus();
    static void StopProcess(QProcess& process);

    std::unique_ptr<QTemporaryDir> m_pFolder;
    QProcess m_bus;
    QProcess m_keyring;
    QByteArray m_busAddress;
};

}  // namespace pelwick::test
