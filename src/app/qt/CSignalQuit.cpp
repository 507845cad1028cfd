/*
 * Carries a signal into the Qt event loop: the handler's byte makes the pipe readable, the
 * notifier wakes, empties the pipe and quits the loop.
 */
#include "app/qt/CSignalQuit.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>

namespace pelwick {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int s_nWriteFd = -1;

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(s_nWriteFd, &byte, 1);
}

}  // namespace

CSignalQuit::CSignalQuit() {
    // Non-blocking at both ends: a full pipe cannot hang the handler, and the draining loop ends
    // once the pipe is empty. If this fails, the signals keep their previous handling.
    if (pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s_nWriteFd = m_fds[1];
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(), [this] {
        char buffer[16];
        while (read(m_fds[0], buffer, sizeof buffer) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when descriptor and notifier are ready.
    for (int nSignal : kQuitSignals) sigaction(nSignal, &action, nullptr);
}

CSignalQuit::~CSignalQuit() {
    // Handlers go before the pipe is closed, so no late signal writes to a closed descriptor.
    for (int nSignal : kQuitSignals) signal(nSignal, SIG_DFL);
    m_pNotifier.reset();
    for (int fd : m_fds)
        if (fd >= 0) close(fd);
    s_nWriteFd = -1;
}

}  // namespace pelwick
