#pragma once

#include <netdb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix/CAbortSignal.h"

namespace pelwick {

// Turns a host name or address into the addresses to try, within the
// time-out. getaddrinfo has no time-out of its own and a name server may
// not answer, so a name is looked up on a thread of its own that the caller
// stops waiting for at the time-out or an abort; a late answer is dropped
// when that thread ends.
class CHostResolver {
public:
    using AddressList = std::unique_ptr<addrinfo, void (*)(addrinfo*)>;
    // Called as getaddrinfo is, on the lookup thread; a list it returns is
    // freed with freeaddrinfo. Replaceable so tests need no name server.
    using LookupFunction =
        std::function<int(const char* pszHost, const char* pszService, const addrinfo* pHints,
                          addrinfo** ppList)>;

    explicit CHostResolver(std::chrono::milliseconds timeout, LookupFunction lookup = ::getaddrinfo);

    // The TCP addresses of the host at the port; none, with nError set to a
    // SocketErrorCode, when there are none, the time-out passed first or
    // the signal was raised (kSockECONNABORTED). Dotted and IPv6 addresses
    // are converted at once, without a lookup.
    AddressList Resolve(const std::string& strHost, unsigned nPort, const CAbortSignal& abort,
                        int& nError) const;

private:
    struct CLookupState;

    AddressList LookUpName(const std::string& strHost, const std::string& strService,
                           const CAbortSignal& abort, int& nError) const;

    std::chrono::milliseconds m_timeout;
    LookupFunction m_lookup;
};

}  // namespace pelwick
