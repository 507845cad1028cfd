// pelwick-cli: the mail engine from a terminal, with the real profile,
// keyring and sockets.

#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/CCli.h"
#include "config/GlobalSettings.h"
#include "config/qt/CDesktopPasswordProtection.h"
#include "config/qt/CQtProfileStore.h"
#include "platform/posix/CPosixSocketFactory.h"
#include "platform/posix/CThreadPause.h"

namespace {

// Keeps a password typed at a terminal from being shown.
class CEchoOff {
public:
    // When standard input is a pipe or a file, or its settings can't be read, this returns with
    // m_bActive false, and the destructor then neither restores nor prints anything.
    CEchoOff() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &m_saved) != 0) return;
        termios quiet = m_saved;
        // Only the echo bit is cleared, so line editing such as backspace still works while the
        // password is typed.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_bActive = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        // The prompt goes to standard error, so redirected standard output doesn't contain it.
        if (m_bActive) std::cerr << "Password: " << std::flush;
    }
    ~CEchoOff() {
        if (!m_bActive) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
        // The Enter that ended the password was not echoed, so the line break is printed here.
        std::cerr << "\n";
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

private:
    termios m_saved{};
    bool m_bActive = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);  // the keyring talks over the Qt event loop
    const std::vector<std::string> args(argv + 1, argv + argc);

    pelwick::CQtProfileStore store;
    pelwick::CDesktopPasswordProtection protector(
        store, pelwick::CDesktopPasswordProtection::DefaultKeyFilePath(store),
        [](const std::string& strNotice) { std::cerr << strNotice << "\n"; });
    const auto timeout = std::chrono::seconds(pelwick::ReadSocketTimeoutSeconds(store));
    pelwick::CPosixSocketFactory sockets(timeout);
    pelwick::CHostLockMap hostLocks;
    pelwick::CThreadPause pause;

    // Declared at function level and not inside the if below: the guard has to live until Run has
    // read the password, and its destructor restores the terminal when main returns.
    std::unique_ptr<CEchoOff> pEchoOff;
    const auto readsPassword = [](const std::string& strArg) {
        return strArg == "--password-stdin" || strArg == "--smtp-password-stdin";
    };
    if (std::any_of(args.begin(), args.end(), readsPassword)) {
        pEchoOff = std::make_unique<CEchoOff>();
    }
    pelwick::CCli cli({store, protector, sockets, hostLocks, pause, std::cin, std::cout, std::cerr});
    return cli.Run(args);
}
