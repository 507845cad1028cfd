#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "CScopedEnvironment.h"

namespace pelwick::test {

// A Secret Service of the tests' own: a private D-Bus session bus with a
// gnome-keyring-daemon on it, unlocked with a throwaway password, its
// keyrings in a temporary folder; nothing of the user's session is touched.
// One per process, started on first use and stopped after the last test:
// the D-Bus client libraries keep their first bus for the life of the
// process and end the process when that bus goes away.
class CPrivateKeyring : public ::testing::Environment {
public:
    static CPrivateKeyring& Instance();

    CPrivateKeyring() = default;  // for the one instance; use Instance()
    ~CPrivateKeyring() override;

    // Starts the daemons unless they run; false, with the reason, when one
    // is missing or does not come up. Points DBUS_SESSION_BUS_ADDRESS at
    // the private bus.
    bool EnsureStarted(std::string& strWhyNot);
    // True once this process was pointed at the private bus.
    bool WasStarted() const { return m_bWasStarted; }
    void TearDown() override { Stop(); }
    // Stops or resumes the keyring daemon, to play a keyring that does not
    // answer.
    void Freeze(bool bFrozen);

private:
    bool Start(std::string& strWhyNot);
    void Stop();
    bool StartBus(std::string& strWhyNot);
    bool StartKeyring(std::string& strWhyNot);
    bool SecretServiceOnBus();
    static void StopProcess(QProcess& process);

    std::unique_ptr<QTemporaryDir> m_pFolder;
    QProcess m_bus;
    QProcess m_keyring;
    QByteArray m_busAddress;
    std::unique_ptr<CScopedEnvironment> m_pEnvironment;
    bool m_bWasStarted = false;
    std::string m_strWhyNot;
};

}  // namespace pelwick::test
