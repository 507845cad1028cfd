/*
 * Runs a private D-Bus daemon with a gnome-keyring-daemon on it and points this process at that
 * bus. EnsureStarted() calls Start() at most once and remembers the outcome. The bus comes first,
 * because the keyring and the bus queries need the address it prints. Stop() is reached from
 * TearDown(), the destructor and a failed Start(), so it has to cope with daemons that never ran
 * or have already ended.
 */
#include "CPrivateKeyring.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

namespace pelwick::test {

namespace {

// Waits for one daemon step (start, first output line, a bus query).
constexpr int kStepWaitMs = 5000;
// Polls for the keyring's name on the bus, kNamePolls x kNamePollPauseMs.
constexpr int kNamePolls = 50;
// 50 polls with pauses of 100 ms give the name about 5 seconds to appear, plus the time the
// queries take.
constexpr int kNamePollPauseMs = 100;
constexpr int kStopWaitMs = 3000;
// Reads while waiting for the bus address line.
constexpr int kAddressReads = 5;

// A session bus without service activation, so that nothing but our own
// daemon can come to own the Secret Service name.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Writes the reason only on failure, so the chain of checks in Start() reports the first program
// that is missing.
bool HasProgram(const char* pName, std::string& strWhyNot) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(pName)).isEmpty()) {
        return true;
    }
    strWhyNot = std::string(pName) + " is not installed";
    return false;
}

// gtest owns it and calls TearDown after the last test.
CPrivateKeyring* const g_pInstance = [] {
    // Runs during static initialization, since gtest has to know an environment before the tests
    // run.
    return static_cast<CPrivateKeyring*>(
        ::testing::AddGlobalTestEnvironment(new CPrivateKeyring));
}();

}  // namespace

CPrivateKeyring& CPrivateKeyring::Instance() {
    return *g_pInstance;
}

CPrivateKeyring::~CPrivateKeyring() {
    Stop();
}

bool CPrivateKeyring::EnsureStarted(std::string& strWhyNot) {
    // Either outcome is final: a failure repeats its stored reason, and after TearDown() the
    // answer stays true without a new start.
    if (m_bWasStarted || !m_strWhyNot.empty()) {
        strWhyNot = m_strWhyNot;
        return m_bWasStarted;
    }
    if (!Start(m_strWhyNot)) {
        strWhyNot = m_strWhyNot;
        return false;
    }
    // Done only after both daemons are up, so a failed start leaves this process on the bus it
    // had.
    m_pEnvironment = std::make_unique<CScopedEnvironment>();
    m_pEnvironment->Set("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    m_bWasStarted = true;
    return true;
}

bool CPrivateKeyring::Start(std::string& strWhyNot) {
    if (!HasProgram("dbus-daemon", strWhyNot) || !HasProgram("dbus-send", strWhyNot) ||
        !HasProgram("gnome-keyring-daemon", strWhyNot)) {
        return false;
    }
    // The bus socket lies directly in this folder, and Unix socket paths are limited to about a
    // hundred bytes, so the name has to stay short.
    m_pFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pwkr-XXXXXX");
    if (!m_pFolder->isValid()) {
        strWhyNot = "cannot make a temporary folder";
        return false;
    }
    if (StartBus(strWhyNot) && StartKeyring(strWhyNot)) {
        return true;
    }
    // The bus may already run when the keyring fails; this ends it and removes the folder.
    Stop();
    return false;
}

void CPrivateKeyring::Freeze(bool bFrozen) {
    // processId() is 0 when nothing runs, and kill() with 0 would signal the tests' own process
    // group.
    if (m_keyring.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(m_keyring.processId()), bFrozen ? SIGSTOP : SIGCONT);
    }
}

void CPrivateKeyring::Stop() {
    // A process held by SIGSTOP does not act on SIGTERM until it is resumed, so a frozen keyring
    // would use up the whole wait.
    Freeze(false);
    StopProcess(m_keyring);
    // The bus ends after its client, and the folder goes last of the three because the socket and
    // the keyrings lie in it.
    StopProcess(m_bus);
    m_pFolder.reset();
    m_pEnvironment.reset();
}

bool CPrivateKeyring::StartBus(std::string& strWhyNot) {
    const QString strConfig = m_pFolder->filePath("bus.conf");
    QFile config(strConfig);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(kBusConfig).arg(m_pFolder->path()).toUtf8()) < 0) {
        strWhyNot = "cannot write the bus configuration";
        return false;
    }
    // Flushes the buffered text, which must be in the file before the daemon reads it.
    config.close();
    // With --nofork the daemon stays our direct child, so m_bus can follow and end it.
    m_bus.start("dbus-daemon", {"--config-file=" + strConfig, "--nofork", "--print-address=1"});
    if (!m_bus.waitForStarted(kStepWaitMs)) {
        strWhyNot = "dbus-daemon did not start";
        return false;
    }
    // One read may bring only part of the line, so the loop waits for a complete one, for 5 x 5000
    // ms at most.
    for (int i = 0; i < kAddressReads && !m_bus.canReadLine(); ++i) {
        m_bus.waitForReadyRead(kStepWaitMs);
    }
    m_busAddress = m_bus.readLine().trimmed();
    if (m_busAddress.isEmpty()) {
        strWhyNot = "dbus-daemon gave no address: " + m_bus.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool CPrivateKeyring::StartKeyring(std::string& strWhyNot) {
    const QString strHome = m_pFolder->filePath("home");
    const QString strRuntime = m_pFolder->filePath("run");
    QDir().mkpath(strHome);
    QDir().mkpath(strRuntime);
    QFile::setPermissions(strRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    // A copy for the child alone; HOME and the XDG folders of the test process stay unchanged.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", strHome);
    environment.insert("XDG_DATA_HOME", strHome + "/data");
    environment.insert("XDG_CONFIG_HOME", strHome + "/config");
    environment.insert("XDG_RUNTIME_DIR", strRuntime);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(m_busAddress));
    m_keyring.setProcessEnvironment(environment);
    m_keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!m_keyring.waitForStarted(kStepWaitMs)) {
        strWhyNot = "gnome-keyring-daemon did not start";
        return false;
    }
    m_keyring.write("throwaway-test-password");
    m_keyring.waitForBytesWritten(kStepWaitMs);
    // The daemon reads the password up to the end of its input, so it would keep waiting if the
    // channel stayed open.
    m_keyring.closeWriteChannel();
    for (int i = 0; i < kNamePolls; ++i) {
        if (SecretServiceOnBus()) {
            return true;
        }
        // A daemon that has exited cannot take the name any more, so the remaining polls are
        // skipped.
        if (m_keyring.state() != QProcess::Running) {
            break;
        }
        QThread::msleep(kNamePollPauseMs);
    }
    strWhyNot = "gnome-keyring-daemon did not take the Secret Service name: " +
                m_keyring.readAllStandardError().toStdString();
    return false;
}

// Asks through a separate dbus-send process, so that this process opens no bus connection of its
// own, which its client libraries would then keep.
bool CPrivateKeyring::SecretServiceOnBus() {
    QProcess query;
    query.start("dbus-send", {"--bus=" + QString::fromUtf8(m_busAddress), "--print-reply",
                              "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner",
                              "string:org.freedesktop.secrets"});
    if (!query.waitForFinished(kStepWaitMs)) {
        StopProcess(query);
        return false;
    }
    return query.readAllStandardOutput().contains("boolean true");
}

void CPrivateKeyring::StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(kStopWaitMs)) {
        process.kill();
        process.waitForFinished(kStopWaitMs);
    }
}

}  // namespace pelwick::test
