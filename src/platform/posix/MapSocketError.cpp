/*
 * Turns the system's errno values and getaddrinfo results into the program's own socket codes by
 * looking them up in constant tables. Both mappings share one search, and a resolver failure that
 * is really a system error is passed on to the errno mapping. No state is kept, so the result
 * depends on the arguments alone.
 */
#include "platform/posix/MapSocketError.h"

#include <netdb.h>

#include <cerrno>
#include <utility>

#include "platform/ISocket.h"

namespace pelwick {

namespace {

// Scans in table order and returns at the first match, so a native value listed twice takes its
// earlier entry. A value in no row gives kSockUnknown.
int FindCode(const std::pair<int, int>* pBegin, const std::pair<int, int>* pEnd,
             int nNative) {
    for (const auto* pEntry = pBegin; pEntry != pEnd; ++pEntry) {
        if (pEntry->first == nNative) return pEntry->second;
    }
    return kSockUnknown;
}

}  // namespace

int MapSocketError(int nErrno) {
    // Several errno values may share one code, so the mapping cannot be reversed: EMFILE and
    // ENFILE both give kSockEMFILE. EWOULDBLOCK and EAGAIN are the same number on Linux, which a
    // table allows but case labels of one switch would not.
    static constexpr std::pair<int, int> kCodes[] = {
        {0, kSockNoError},
        {EACCES, kSockEACCES},
        // A local firewall rule refusing the connection.
        {EPERM, kSockEACCES},
        {EFAULT, kSockEFAULT},
        {EINVAL, kSockEINVAL},
        {EMFILE, kSockEMFILE},
        {ENFILE, kSockEMFILE},
        {EWOULDBLOCK, kSockEWOULDBLOCK},
        {EAGAIN, kSockEWOULDBLOCK},
        {EINPROGRESS, kSockEINPROGRESS},
        {ENOTSOCK, kSockENOTSOCK},
        // A closed descriptor is what an invalid socket handle is elsewhere.
        {EBADF, kSockENOTSOCK},
        {EDESTADDRREQ, kSockEDESTADDRREQ},
        {EPROTOTYPE, kSockEPROTOTYPE},
        {EPROTONOSUPPORT, kSockEPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, kSockESOCKTNOSUPPORT},
        {EAFNOSUPPORT, kSockEAFNOSUPPORT},
        {EADDRINUSE, kSockEADDRINUSE},
        {EADDRNOTAVAIL, kSockEADDRNOTAVAIL},
        {ENETDOWN, kSockENETDOWN},
        {ENETUNREACH, kSockENETUNREACH},
        {ECONNABORTED, kSockECONNABORTED},
        {ECONNRESET, kSockECONNRESET},
        // Sending after the peer reset the connection.
        {EPIPE, kSockECONNRESET},
        {ENOBUFS, kSockENOBUFS},
        {ENOMEM, kSockENOBUFS},
        {EISCONN, kSockEISCONN},
        {ENOTCONN, kSockENOTCONN},
        {ETIMEDOUT, kSockETIMEDOUT},
        {ECONNREFUSED, kSockECONNREFUSED},
        {EHOSTUNREACH, kSockEHOSTUNREACH},
        {EHOSTDOWN, kSockEHOSTUNREACH},
    };
    return FindCode(std::begin(kCodes), std::end(kCodes), nErrno);
}

int MapResolveError(int nResolveError, int nErrno) {
    // Handled before the table, which has no row for it: EAI_SYSTEM with ECONNREFUSED gives
    // kSockECONNREFUSED. For other results nErrno is ignored.
    if (nResolveError == EAI_SYSTEM) return MapSocketError(nErrno);
    // Kept apart from the errno table because the two sets of numbers are unrelated. The guarded
    // names are not defined on every system.
    static constexpr std::pair<int, int> kCodes[] = {
        {0, kSockNoError},
        {EAI_NONAME, kSockHOST_NOT_FOUND},
#ifdef EAI_NODATA
        {EAI_NODATA, kSockHOST_NOT_FOUND},
#endif
#ifdef EAI_ADDRFAMILY
        {EAI_ADDRFAMILY, kSockHOST_NOT_FOUND},
#endif
        {EAI_AGAIN, kSockTRY_AGAIN},
        {EAI_FAIL, kSockNO_RECOVERY},
        {EAI_MEMORY, kSockENOBUFS},
        {EAI_FAMILY, kSockEAFNOSUPPORT},
        {EAI_SOCKTYPE, kSockESOCKTNOSUPPORT},
        {EAI_SERVICE, kSockEINVAL},
        {EAI_BADFLAGS, kSockEINVAL},
    };
    return FindCode(std::begin(kCodes), std::end(kCodes), nResolveError);
}

}  // namespace pelwick
