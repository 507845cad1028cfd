/*
 * Gives the integration tests a handle on local POP3 and SMTP servers: where they listen, who may
 * log in, and how to start, stop, fill and clear them. An instance is settled first, from the
 * environment or as a private pair with its own ports and directory; later calls only read those
 * settings. Server control and bulk mailbox work go through scripts run as child processes, which
 * get the same settings in their environment, while single messages are written straight into the
 * Maildir. Calls that act on the servers or on mail return an empty string on success and
 * otherwise the reason, so a test can compare the result with "".
 */
#include "integration/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef PELWICK_SOURCE_DIR
#error "PELWICK_SOURCE_DIR must name the source tree (set by tests/CMakeLists.txt)"
#endif

namespace pelwick::test {

namespace {

// The defaults of scripts/test-servers.
constexpr int kDefaultPop3Port = 11110;
constexpr int kDefaultPop3sPort = 11995;
constexpr int kDefaultSmtpPort = 12525;
constexpr int kDefaultSubmissionPort = 12587;
constexpr const char* kDefaultMailDir = "/tmp/pelwick-mail";
// Pairs of name:password separated by white space, the form that Password() splits.
constexpr const char* kDefaultUsers = "alice:secret1 bob:secret2 carol:secret3";
constexpr const char* kSinkUser = "sink:sink";
// A loopback server that has not answered a connect by then is not running.
constexpr int kConnectTimeoutMs = 2000;
// Filling a Maildir with thousands of generated messages takes seconds;
// past this the script is taken as hung and killed.
constexpr auto kScriptTimeout = std::chrono::seconds(120);
constexpr auto kScriptPollInterval = std::chrono::milliseconds(10);

// Environment values are outside input: the first set name wins.
std::string EnvOr(std::initializer_list<const char*> names, const std::string& strDefault) {
    for (const char* pszName : names) {
        const char* pszValue = std::getenv(pszName);
        // A variable that is set but empty counts as unset, so the next name or the default is
        // used.
        if (pszValue != nullptr && *pszValue != '\0')
            return pszValue;
    }
    return strDefault;
}

// 0 (never a listening port) when the value is not a port number.
int PortFromEnv(std::initializer_list<const char*> names, int nDefault) {
    const std::string strValue = EnvOr(names, std::to_string(nDefault));
    int nPort = 0;
    const char* pEnd = strValue.data() + strValue.size();
    const auto result = std::from_chars(strValue.data(), pEnd, nPort);
    // The whole value must be digits in range: "110x" stops before pEnd, "70000" parses but
    // exceeds 65535, and both give 0.
    if (result.ec != std::errc() || result.ptr != pEnd || nPort < 1 || nPort > 65535)
        return 0;
    return nPort;
}

// The rule scripts/test-servers applies: a user name is also a path part.
bool IsUserName(const std::string& strUser) {
    // Refusing a leading dot keeps ".." from climbing out of the mail directory, and refusing a
    // leading dash keeps a name from reading as a script option. A slash fails the character test
    // below.
    if (strUser.empty() || strUser.front() == '.' || strUser.front() == '_' || strUser.front() == '-')
        return false;
    for (char ch : strUser) {
        const bool bOk = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' ||
                         ch == '-';
        if (!bOk)
            return false;
    }
    return true;
}

// The outcome of a non-blocking connect: 0 or an errno value.
int AwaitConnect(int nFd, int nTimeoutMs) {
    pollfd pfd{nFd, POLLOUT, 0};
    const int nReady = ::poll(&pfd, 1, nTimeoutMs);
    if (nReady == 0)
        return ETIMEDOUT;
    if (nReady < 0)
        return errno;
    // A ready socket only means that the connect has finished, not that it succeeded. SO_ERROR
    // holds the outcome, for example ECONNREFUSED on a closed port.
    int nSoError = 0;
    socklen_t nLen = sizeof nSoError;
    if (::getsockopt(nFd, SOL_SOCKET, SO_ERROR, &nSoError, &nLen) != 0)
        return errno;
    return nSoError;
}

// Connects with a bounded wait; true when the peer accepted.
bool ConnectsWithin(int nPort, int nTimeoutMs, std::string& strError) {
    const int nFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nFd < 0) {
        strError = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(nPort));
    ::inet_pton(AF_INET, CTestServers::kHost, &addr.sin_addr);
    // Stays 0 if the connect succeeds at once. The error is kept here before close(), which could
    // overwrite errno.
    int nError = 0;
    if (::connect(nFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        nError = errno == EINPROGRESS ? AwaitConnect(nFd, nTimeoutMs) : errno;
    ::close(nFd);
    if (nError == ETIMEDOUT)
        strError = "no answer within " + std::to_string(nTimeoutMs) + " ms";
    else if (nError != 0)
        strError = std::strerror(nError);
    return nError == 0;
}

// Waits for the child, killing it after the time limit; its exit status or -1.
int WaitBounded(pid_t nPid) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto tmEnd = std::chrono::steady_clock::now() + kScriptTimeout;
    int nStatus = 0;
    while (true) {
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop can check the
        // deadline between polls. An interrupted call is simply tried again.
        const pid_t nDone = ::waitpid(nPid, &nStatus, WNOHANG);
        if (nDone == nPid)
            return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        if (nDone < 0 && errno != EINTR)
            return -1;
        // After the kill, a blocking waitpid collects the child so that no zombie stays behind in
        // the test process.
        if (std::chrono::steady_clock::now() >= tmEnd) {
            ::kill(nPid, SIGKILL);
            ::waitpid(nPid, &nStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(kScriptPollInterval);
    }
}

// Unique within the process and across processes, as Maildir asks.
std::string UniqueMessageName() {
    // Tells apart messages named within the same second. In process 4242 the first name ends in
    // .M0P4242.pelwick-test and the next in .M1P4242.pelwick-test; the counter is atomic, so
    // threads cannot draw the same number.
    static std::atomic<unsigned> s_nCounter{0};
    std::ostringstream name;
    name << std::time(nullptr) << ".M" << s_nCounter++ << "P" << ::getpid() << ".pelwick-test";
    return name.str();
}

}  // namespace

CTestServers CTestServers::FromEnvironment() {
    CTestServers servers;
    // The PELWICK_TEST_ name comes first and so overrides the plain name that the scripts are
    // given.
    servers.m_nPop3Port = PortFromEnv({"PELWICK_TEST_POP3_PORT", "PELWICK_POP3_PORT"}, kDefaultPop3Port);
    servers.m_nPop3sPort = PortFromEnv({"PELWICK_TEST_POP3S_PORT", "PELWICK_POP3S_PORT"}, kDefaultPop3sPort);
    servers.m_nSmtpPort = PortFromEnv({"PELWICK_TEST_SMTP_PORT", "PELWICK_SMTP_PORT"}, kDefaultSmtpPort);
    servers.m_nSubmissionPort =
        PortFromEnv({"PELWICK_TEST_SUBMISSION_PORT", "PELWICK_SUBMISSION_PORT"}, kDefaultSubmissionPort);
    servers.m_strMailDir = EnvOr({"PELWICK_TEST_MAIL_DIR", "PELWICK_MAIL_DIR"}, kDefaultMailDir);
    // The sink user is appended even when the user list is overridden. Doubled spaces between the
    // parts do no harm, since Password() skips white space.
    servers.m_strUsers = EnvOr({"PELWICK_MAIL_USERS"}, kDefaultUsers) + " " +
                         EnvOr({"PELWICK_MAIL_EXTRA_USERS"}, "") + " " + kSinkUser;
    // A recorded start error switches the servers off for this object: Unavailable() and Start()
    // return it before they try anything.
    if (EnvOr({"PELWICK_TEST_SERVERS"}, "") == "0")
        servers.m_strStartError = EnvOr({"PELWICK_TEST_SERVERS_ERROR"}, "turned off by PELWICK_TEST_SERVERS=0");
    return servers;
}

CTestServers CTestServers::Private(const std::string& strMailDir, int nPop3Port, int nPop3sPort, int nSmtpPort,
                                   int nSubmissionPort) {
    // Starts from the environment to keep its users and any start error; only the directory and
    // ports are replaced. Passwords are therefore the same as on the shared servers.
    CTestServers servers = FromEnvironment();
    servers.m_strMailDir = strMailDir;
    servers.m_nPop3Port = nPop3Port;
    servers.m_nPop3sPort = nPop3sPort;
    servers.m_nSmtpPort = nSmtpPort;
    servers.m_nSubmissionPort = nSubmissionPort;
    return servers;
}

std::string CTestServers::CaCertFile() const {
    return m_strMailDir + "/ssl/cert.pem";
}

std::string CTestServers::Password(const std::string& strUser) const {
    std::istringstream users(m_strUsers);
    std::string strPair;
    while (users >> strPair) {
        const auto nColon = strPair.find(':');
        // Only the whole name matches: "ali" does not find "alice:secret1". The first colon splits
        // the pair, so a password may itself contain colons. The first matching pair wins, and an
        // unknown user yields an empty string.
        if (nColon != std::string::npos && strPair.compare(0, nColon, strUser) == 0 && nColon == strUser.size())
            return strPair.substr(nColon + 1);
    }
    return {};
}

std::string CTestServers::Pop3Unavailable() const {
    return Unavailable(m_nPop3Port);
}

std::string CTestServers::SmtpUnavailable() const {
    return Unavailable(m_nSmtpPort);
}

// Empty when something accepts a connection on the port, otherwise the reason. The settings are
// checked first, so a port of 0 is reported as a bad setting and not as a refused connection.
std::string CTestServers::Unavailable(int nPort) const {
    if (!m_strStartError.empty())
        return m_strStartError;
    if (nPort == 0)
        return "bad port number in the environment";
    std::string strError;
    if (ConnectsWithin(nPort, kConnectTimeoutMs, strError))
        return {};
    return std::string(kHost) + ":" + std::to_string(nPort) + ": " + strError;
}

std::string CTestServers::MaildirOf(const std::string& strUser) const {
    return m_strMailDir + "/mail/" + strUser + "/Maildir";
}

std::string CTestServers::RunServersScript(const std::vector<std::string>& vecArgs) const {
    std::vector<std::string> vecCommand{"/bin/bash", PELWICK_SOURCE_DIR "/scripts/test-servers"};
    vecCommand.insert(vecCommand.end(), vecArgs.begin(), vecArgs.end());
    return RunScript(vecCommand);
}

std::string CTestServers::Start() const {
    if (!m_strStartError.empty())
        return m_strStartError;
    return RunServersScript({"start"});
}

std::string CTestServers::Stop() const {
    return RunServersScript({"stop"});
}

std::string CTestServers::Purge() const {
    return RunServersScript({"stop", "--purge"});
}

std::string CTestServers::ClearMaildir(const std::string& strUser) const {
    if (!IsUserName(strUser))
        return "bad user name";
    return RunServersScript({"clear", strUser});
}

std::string CTestServers::FillMaildir(const std::string& strUser, int nCount, int nSeed) const {
    if (!IsUserName(strUser))
        return "bad user name";
    // RunScript() does not search PATH for the program, so env is started by its full path and
    // finds python3.
    return RunScript({"/usr/bin/env", "python3", PELWICK_SOURCE_DIR "/scripts/gen-mailbox.py", "--maildir",
                      MaildirOf(strUser), "--count", std::to_string(nCount), "--seed", std::to_string(nSeed),
                      "--quiet"});
}

std::string CTestServers::DropMessage(const std::string& strUser, const std::string& strText) const {
    namespace fs = std::filesystem;
    if (!IsUserName(strUser))
        return "bad user name";
    const std::string strMaildir = MaildirOf(strUser);
    // One stat call both shows that the Maildir exists and gives the owner needed for the chown
    // below.
    struct stat owner{};
    if (::stat(strMaildir.c_str(), &owner) != 0)
        return "no Maildir " + strMaildir + " (start the test servers first)";
    // Written in tmp/ and renamed into new/, so the server never sees half a file.
    const std::string strName = UniqueMessageName();
    const fs::path tmpPath = fs::path(strMaildir) / "tmp" / strName;
    {
        // The inner block closes the file before its owner changes and it is moved. Binary mode
        // files the text's line ends exactly as given.
        std::ofstream file(tmpPath, std::ios::binary);
        file << strText;
        // Flushing here brings out a write error that the destructor would swallow. A file that
        // could not be opened is caught here too, as its stream has already failed.
        if (!file.flush())
            return "cannot write " + tmpPath.string();
    }
    // The server reads mail as the Maildir's owner, not as the test's user.
    if (::geteuid() == 0 && ::chown(tmpPath.c_str(), owner.st_uid, owner.st_gid) != 0)
        return "cannot chown " + tmpPath.string();
    // With an error_code, a failed rename comes back as text like the other failures instead of as
    // an exception.
    std::error_code error;
    fs::rename(tmpPath, fs::path(strMaildir) / "new" / strName, error);
    return error ? "cannot move the message into new/: " + error.message() : std::string();
}

std::string CTestServers::RunScript(const std::vector<std::string>& vecArgs) const {
    // argv, never a shell line: a user name cannot turn into a command.
    std::vector<char*> argv;
    // The array holds pointers into vecArgs, not copies, so those strings must stay unchanged
    // until the spawn. The const_cast only meets the char* type that posix_spawn asks for.
    for (const std::string& strArg : vecArgs)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    argv.push_back(nullptr);
    // The scripts must look at the same servers as this helper.
    const std::vector<std::string> vecOwnVars{
        "PELWICK_MAIL_DIR=" + m_strMailDir,
        "PELWICK_POP3_PORT=" + std::to_string(m_nPop3Port),
        "PELWICK_POP3S_PORT=" + std::to_string(m_nPop3sPort),
        "PELWICK_SMTP_PORT=" + std::to_string(m_nSmtpPort),
        "PELWICK_SUBMISSION_PORT=" + std::to_string(m_nSubmissionPort)};
    const auto isOwnVar = [&vecOwnVars](const char* pszVar) {
        for (const std::string& strVar : vecOwnVars) {
            // The comparison includes the equals sign, so only the exact name matches: for
            // PELWICK_POP3_PORT it covers 18 characters, and PELWICK_POP3_PORT_OLD=1 would be
            // kept.
            if (std::strncmp(pszVar, strVar.c_str(), strVar.find('=') + 1) == 0) return true;
        }
        return false;
    };
    // Inherited values of the five variables are left out before this object's own are added.
    // Otherwise a name could appear twice, and the child might read the inherited one.
    std::vector<char*> envp;
    for (char** ppVar = environ; *ppVar != nullptr; ++ppVar) {
        if (!isOwnVar(*ppVar))
            envp.push_back(*ppVar);
    }
    for (const std::string& strVar : vecOwnVars)
        envp.push_back(const_cast<char*>(strVar.c_str()));
    envp.push_back(nullptr);
    pid_t nPid = 0;
    // posix_spawn returns the error number itself instead of setting errno. With no file actions
    // given, the child shares the test's standard streams, so script output appears among the
    // test's own.
    const int nError = ::posix_spawn(&nPid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (nError != 0)
        return vecArgs[0] + ": " + std::strerror(nError);
    const int nExit = WaitBounded(nPid);
    if (nExit == 0)
        return {};
    // Element 0 is only the launcher, so the message names the next two: a failed Start() ends in
    // "scripts/test-servers start failed (exit 1)". An exit of -1 means that the child was killed,
    // timed out or could not be waited for.
    const std::string strWhat = vecArgs[1] + (vecArgs.size() > 2 ? " " + vecArgs[2] : std::string());
    return strWhat + " failed (exit " + std::to_string(nExit) + ")";
}

}  // namespace pelwick::test
