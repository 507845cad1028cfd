/*
 * Turns a host and port into a list of TCP addresses without letting a slow name server hold the
 * caller past its time-out. Numeric addresses are converted in place; other names go to a detached
 * thread. That thread and the caller share one reference-counted state: the thread stores its
 * answer there and raises a signal, while the caller waits on that signal together with the abort
 * signal. Both paths end in one helper that maps the result and hands the list over.
 */
#include "platform/posix/CHostResolver.h"

#include <poll.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <string>
#include <thread>
#include <utility>

#include "platform/ISocket.h"
#include "platform/posix/CDeadline.h"
#include "platform/posix/MapSocketError.h"

namespace pelwick {

namespace {

addrinfo StreamHints(int nFlags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | nFlags;
    return hints;
}

CHostResolver::AddressList NoAddresses() { return {nullptr, ::freeaddrinfo}; }

// The list of a finished getaddrinfo call, or none with nError set.
CHostResolver::AddressList Finished(int nResult, int nErrno, addrinfo* pList, int& nError) {
    CHostResolver::AddressList pAddresses(pList, ::freeaddrinfo);
    if (nResult != 0) {
        nError = MapResolveError(nResult, nErrno);
        return NoAddresses();
    }
    if (!pAddresses) nError = kSockHOST_NOT_FOUND;
    return pAddresses;
}

}  // namespace

// Shared by the caller and the lookup thread; whichever lets go last frees it.
struct CHostResolver::CLookupState {
    std::mutex mutex;
    int nResult = 0;
    int nErrno = 0;
    addrinfo* pList = nullptr;  // untrusted: the name server's answer
    // Raised by the lookup thread once the answer is in: its descriptor
    // turns readable, so the caller polls it beside the abort signal.
    CAbortSignal finished;

    // Frees a list that was not collected, as when the caller gave up before the answer came. A
    // collected list has been swapped for null.
    ~CLookupState() {
        if (pList) ::freeaddrinfo(pList);
    }
};

CHostResolver::CHostResolver(std::chrono::milliseconds timeout, LookupFunction lookup)
    : m_timeout(timeout), m_lookup(std::move(lookup)) {}

CHostResolver::AddressList CHostResolver::Resolve(const std::string& strHost, unsigned nPort,
                                                  const CAbortSignal& abort, int& nError) const {
    // No host set up yet: nothing to ask a name server about.
    if (strHost.empty()) {
        nError = kSockHOST_NOT_FOUND;
        return NoAddresses();
    }
    const std::string strService = std::to_string(nPort);
    const addrinfo hints = StreamHints(AI_NUMERICHOST);
    addrinfo* pList = nullptr;
    const int nResult = ::getaddrinfo(strHost.c_str(), strService.c_str(), &hints, &pList);
    if (nResult != EAI_NONAME) return Finished(nResult, errno, pList, nError);
    return LookUpName(strHost, strService, abort, nError);
}

CHostResolver::AddressList CHostResolver::LookUpName(const std::string& strHost,
                                                     const std::string& strService,
                                                     const CAbortSignal& abort,
                                                     int& nError) const {
    // Set before the thread starts, so the time taken to start it counts against the time-out.
    const CDeadline deadline(m_timeout);
    auto pState = std::make_shared<CLookupState>();
    if (pState->finished.Descriptor() < 0) {
        nError = kSockENOBUFS;
        return NoAddresses();
    }
    try {
        // The thread may outlive this call and the resolver, so it captures copies and a share of
        // the state, no references.
        std::thread([pState, lookup = m_lookup, strHost, strService] {
            const addrinfo hints = StreamHints(0);
            addrinfo* pList = nullptr;
            const int nResult = lookup(strHost.c_str(), strService.c_str(), &hints, &pList);
            // errno belongs to this thread, so it is saved for the caller at once, before a later
            // call can change it.
            const int nErrno = errno;
            const std::lock_guard<std::mutex> lock(pState->mutex);
            pState->nResult = nResult;
            pState->nErrno = nErrno;
            pState->pList = pList;
            pState->finished.Raise();
        }).detach();
    } catch (const std::system_error&) {
        nError = kSockENOBUFS;
        return NoAddresses();
    }
    const int nWait = abort.WaitFor(pState->finished.Descriptor(), POLLIN, deadline);
    if (nWait != kSockNoError) {
        nError = nWait;
        return NoAddresses();
    }
    const std::lock_guard<std::mutex> lock(pState->mutex);
    // Leaves null in the state, so its destructor does not free the list the caller now owns.
    addrinfo* pList = std::exchange(pState->pList, nullptr);
    return Finished(pState->nResult, pState->nErrno, pList, nError);
}

}  // namespace pelwick
