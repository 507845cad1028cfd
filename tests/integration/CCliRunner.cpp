/*
 * Spawns the command-line program, feeds its input while collecting both output streams, and turns
 * its end into an exit code. Run is the path the other commands take: it builds arguments and
 * environment, spawns, closes the child's stream ends, lets Converse move the data and has
 * ExitCodeOf reap the process. ConfigureMailbox and AwaitCheck only choose arguments for it. Runs
 * of one object share its temporary folder, so a mailbox configured in one run is there for the
 * next.
 */
#include "integration/CCliRunner.h"

#include "integration/CChildStreams.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace pelwick::test {

namespace {

#ifdef PELWICK_CLI_PATH
constexpr const char* kCliPath = PELWICK_CLI_PATH;
#else
constexpr const char* kCliPath = "";
#endif

// A run of pelwick-cli against loopback servers takes about a second; past
// this it is taken as hung and killed.
constexpr auto kRunLimit = std::chrono::seconds(60);
// Output beyond this is dropped: no command of these tests prints that much.
constexpr std::size_t kMaxOutputBytes = 16 * 1024 * 1024;
constexpr const char* kProfileName = "profile.ini";
// Read from the environment by the program; the child gets its own values.
constexpr const char* kProfileVariable = "PELWICK_PROFILE";
constexpr const char* kBusVariable = "DBUS_SESSION_BUS_ADDRESS";
// Postfix delivers in well under a second; this waits up to about 5 s plus
// the time of the checks themselves.
constexpr int kDeliveryPolls = 50;
constexpr auto kDeliveryPollInterval = std::chrono::milliseconds(100);

// The '=' must follow directly, so PELWICK_PROFILE does not match PELWICK_PROFILE_X=1. Equal
// prefixes mean pszVar has at least nLength characters, which keeps the index in range.
bool HasName(const char* pszVar, const char* pszName) {
    const std::size_t nLength = std::strlen(pszName);
    return std::strncmp(pszVar, pszName, nLength) == 0 && pszVar[nLength] == '=';
}

// Builds the null-terminated array that posix_spawn wants. The pointers lead into vecText's
// strings, so vecText must outlive the result and stay unchanged meanwhile.
std::vector<char*> PointersTo(std::vector<std::string>& vecText) {
    std::vector<char*> vecPointers;
    for (std::string& strText : vecText) vecPointers.push_back(strText.data());
    vecPointers.push_back(nullptr);
    return vecPointers;
}

// False once the stream has ended.
bool Drain(int nFd, std::string& strInto) {
    char buffer[4096];
    const ssize_t nRead = ::read(nFd, buffer, sizeof buffer);
    // An interrupted read is not the end of the stream; the caller polls again.
    if (nRead < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (nRead <= 0) return false;
    // Reading goes on past the limit, because a child facing a full pipe would block and never
    // exit. The size is tested before the append, so the text can pass the limit by less than one
    // buffer.
    if (strInto.size() < kMaxOutputBytes) strInto.append(buffer, static_cast<std::size_t>(nRead));
    return true;
}

// Feeds the input and collects the output until both output streams end or
// the time runs out; false on time-out.
bool Converse(CChildStreams& streams, const std::string& strInput, CCliRunner::CResult& result) {
    std::size_t nWritten = 0;
    bool bOutOpen = true, bErrOpen = true;
    // With nothing to send, the child must see end of input at once, or one that reads to the end
    // would wait for the whole limit.
    if (strInput.empty()) streams.CloseIn();
    const auto tmEnd = std::chrono::steady_clock::now() + kRunLimit;
    while (bOutOpen || bErrOpen) {
        const auto nLeftMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 tmEnd - std::chrono::steady_clock::now()).count();
        if (nLeftMs <= 0) return false;
        // poll skips negative descriptors and leaves their revents at 0, so a finished stream
        // drops out without rebuilding the array. In() is -1 once the input is closed.
        pollfd pfds[3] = {{bOutOpen ? streams.Out() : -1, POLLIN, 0},
                          {bErrOpen ? streams.Err() : -1, POLLIN, 0},
                          {streams.In(), POLLOUT, 0}};
        if (::poll(pfds, 3, static_cast<int>(nLeftMs)) < 0 && errno != EINTR) return false;
        if (pfds[0].revents != 0) bOutOpen = Drain(streams.Out(), result.strOut);
        if (pfds[1].revents != 0) bErrOpen = Drain(streams.Err(), result.strErr);
        if (streams.In() >= 0 && pfds[2].revents != 0) {
            // Must not block: a child stuck writing output would stop reading, and both sides
            // would wait for each other. A partial send is normal; after 3000 of 5000 bytes, the
            // next pass sends the remaining 2000.
            const ssize_t nSent = ::send(streams.In(), strInput.data() + nWritten,
                                         strInput.size() - nWritten, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (nSent > 0) nWritten += static_cast<std::size_t>(nSent);
            // A real error, such as a child that has stopped reading, ends only the input; its
            // output is still collected.
            if ((nSent < 0 && errno != EAGAIN && errno != EINTR) || nWritten == strInput.size())
                streams.CloseIn();
        }
    }
    return true;
}

// Waits for the child even after a kill, so no zombie is left behind. A child ended by a signal
// gives -1, as does one that was to be killed, even if it exited just before.
int ExitCodeOf(pid_t nPid, bool bKill) {
    if (bKill) ::kill(nPid, SIGKILL);
    int nStatus = 0;
    while (::waitpid(nPid, &nStatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return !bKill && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

}  // namespace

bool CCliRunner::Available() { return *kCliPath != '\0'; }

CCliRunner::CCliRunner() {
    // mkdtemp replaces the X characters in place, hence the writable string. On failure m_strDir
    // stays empty, which Run reports as a failed set-up.
    std::string strTemplate = (std::filesystem::temp_directory_path() / "pelwick-cli-XXXXXX").string();
    if (::mkdtemp(strTemplate.data()) != nullptr) m_strDir = strTemplate;
}

CCliRunner::~CCliRunner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!m_strDir.empty()) std::filesystem::remove_all(m_strDir, error);
}

// A file that cannot be opened adds nothing to the stream, so the result is then empty.
std::string CCliRunner::ProfileText() const {
    std::ifstream file(std::filesystem::path(m_strDir) / kProfileName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The test's own environment, but the profile in the private folder and a
// session bus that is not there: the desktop keyring of whoever runs the
// tests is never touched, and passwords go to the key file beside the profile.
std::vector<std::string> CCliRunner::ChildEnvironment() const {
    std::vector<std::string> vecEnv;
    for (char** ppVar = environ; *ppVar != nullptr; ++ppVar) {
        // Inherited values are left out first, since with two entries of one name the child might
        // read the wrong one.
        if (!HasName(*ppVar, kProfileVariable) && !HasName(*ppVar, kBusVariable)) vecEnv.emplace_back(*ppVar);
    }
    vecEnv.push_back(std::string(kProfileVariable) + "=" + m_strDir + "/" + kProfileName);
    vecEnv.push_back(std::string(kBusVariable) + "=unix:path=" + m_strDir + "/no-bus");
    return vecEnv;
}

CCliRunner::CResult CCliRunner::Run(const std::vector<std::string>& vecArgs,
                                    const std::string& strInput) const {
    CResult result;
    CChildStreams streams;
    if (!Available() || m_strDir.empty() || !streams.Ok()) {
        result.strErr = "cannot set up a run of pelwick-cli";
        return result;
    }
    std::vector<std::string> vecArgv{kCliPath};
    vecArgv.insert(vecArgv.end(), vecArgs.begin(), vecArgs.end());
    std::vector<std::string> vecEnv = ChildEnvironment();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    streams.AddTo(actions);
    pid_t nPid = 0;
    // Both pointer arrays are temporaries that live until the end of this statement, long enough
    // for the call.
    const int nError = ::posix_spawn(&nPid, kCliPath, &actions, nullptr, PointersTo(vecArgv).data(),
                                     PointersTo(vecEnv).data());
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. nExitCode keeps its -1 on
    // this path.
    if (nError != 0) {
        result.strErr = std::string("posix_spawn: ") + std::strerror(nError);
        return result;
    }
    // Has to come before Converse: while the parent holds the write ends, neither output stream
    // can end.
    streams.CloseChildEnds();
    const bool bFinished = Converse(streams, strInput, result);
    result.nExitCode = ExitCodeOf(nPid, !bFinished);
    if (!bFinished) result.strErr += "\n[killed: no exit within the time limit]";
    return result;
}

CCliRunner::CResult CCliRunner::ConfigureMailbox(int nNumber, const CMailboxSetup& setup) const {
    return Run({"config", std::to_string(nNumber), "MailboxName=" + setup.strName, "Username=" + setup.strUser,
                "Host=127.0.0.1", "PopHostPort=" + std::to_string(setup.nPopPort), "SMTPHostName=127.0.0.1",
                "SMTPHostPort=" + std::to_string(setup.nSmtpPort), "ThisHost=localhost",
                "ReturnEmail=" + setup.strUser + "@example.test", "--password-stdin"},
               setup.strPassword + "\n");
}

// The output must equal strLine exactly, including the newline that WaitingLine adds. If no check
// matches, the caller gets the last result and must compare it itself.
CCliRunner::CResult CCliRunner::AwaitCheck(int nNumber, const std::string& strLine) const {
    CResult result;
    for (int i = 0; i < kDeliveryPolls; ++i) {
        result = Run({"check", std::to_string(nNumber)});
        if (result.strOut == strLine) break;
        std::this_thread::sleep_for(kDeliveryPollInterval);
    }
    return result;
}

// The wording does not change with the count: "Work" and 1 give "Work: 1 messages waiting" and a
// newline.
std::string WaitingLine(const std::string& strName, int nCount) {
    return strName + ": " + std::to_string(nCount) + " messages waiting\n";
}

std::string Describe(const CCliRunner::CResult& result) {
    return "exit " + std::to_string(result.nExitCode) + "\nstdout:\n" + result.strOut + "\nstderr:\n" +
           result.strErr;
}

}  // namespace pelwick::test
