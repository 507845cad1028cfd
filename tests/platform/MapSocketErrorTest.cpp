/*
 * Checks the two functions that turn native error numbers into the kSock codes of the socket
 * interface. Each test walks a table of inputs and expected codes: one for errno values passed to
 * MapSocketError, one for getaddrinfo results passed to MapResolveError together with an errno.
 * Adding a mapping means adding a row.
 */
#include "platform/posix/MapSocketError.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "platform/ISocket.h"

namespace pelwick {
namespace {

TEST(MapSocketError, NativeErrorsMapOntoTheTableCodes) {
    struct Case {
        int nErrno;
        int nExpected;
    };
    // Several errno values share a code: EHOSTDOWN counts as EHOSTUNREACH, EPIPE as ECONNRESET,
    // ENFILE as EMFILE, ENOMEM as ENOBUFS, EBADF as ENOTSOCK and EPERM as EACCES. EIO and EINTR
    // have no code of their own here and pin the fallback, kSockUnknown.
    const Case cases[] = {
        {0, kSockNoError},
        {ECONNREFUSED, kSockECONNREFUSED},
        {ETIMEDOUT, kSockETIMEDOUT},
        {ENETUNREACH, kSockENETUNREACH},
        {EHOSTUNREACH, kSockEHOSTUNREACH},
        {EHOSTDOWN, kSockEHOSTUNREACH},
        {ECONNRESET, kSockECONNRESET},
        {EPIPE, kSockECONNRESET},
        {ECONNABORTED, kSockECONNABORTED},
        {EADDRINUSE, kSockEADDRINUSE},
        {EADDRNOTAVAIL, kSockEADDRNOTAVAIL},
        {EAFNOSUPPORT, kSockEAFNOSUPPORT},
        {EINVAL, kSockEINVAL},
        {EMFILE, kSockEMFILE},
        {ENFILE, kSockEMFILE},
        {ENOBUFS, kSockENOBUFS},
        {ENOMEM, kSockENOBUFS},
        {ENOTSOCK, kSockENOTSOCK},
        {EBADF, kSockENOTSOCK},
        {EISCONN, kSockEISCONN},
        {ENOTCONN, kSockENOTCONN},
        {EFAULT, kSockEFAULT},
        {EWOULDBLOCK, kSockEWOULDBLOCK},
        {EAGAIN, kSockEWOULDBLOCK},
        {EINPROGRESS, kSockEINPROGRESS},
        {ENETDOWN, kSockENETDOWN},
        {EACCES, kSockEACCES},
        {EPERM, kSockEACCES},
        {EPROTONOSUPPORT, kSockEPROTONOSUPPORT},
        {EIO, kSockUnknown},
        {EINTR, kSockUnknown},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the printed
        // errno tells which row failed.
        EXPECT_EQ(MapSocketError(c.nErrno), c.nExpected) << "errno " << c.nErrno;
    }
}

TEST(MapSocketError, NameLookupErrorsMapOntoTheTableCodes) {
    struct Case {
        int nResolveError;
        int nErrno;
        int nExpected;
    };
    // Both numbers matter in the EAI_SYSTEM rows: EMFILE beside it gives kSockEMFILE, while the
    // same EMFILE beside EAI_NONAME still gives kSockHOST_NOT_FOUND. The -12345 row stands for a
    // result outside the mapped ones.
    const Case cases[] = {
        {0, 0, kSockNoError},
        {EAI_NONAME, 0, kSockHOST_NOT_FOUND},
        {EAI_AGAIN, 0, kSockTRY_AGAIN},
        {EAI_FAIL, 0, kSockNO_RECOVERY},
        {EAI_MEMORY, 0, kSockENOBUFS},
        {EAI_FAMILY, 0, kSockEAFNOSUPPORT},
        {EAI_SERVICE, 0, kSockEINVAL},
        // A system error carries its reason in errno.
        {EAI_SYSTEM, EMFILE, kSockEMFILE},
        {EAI_SYSTEM, EIO, kSockUnknown},
        // An errno alongside another lookup error is not its reason.
        {EAI_NONAME, EMFILE, kSockHOST_NOT_FOUND},
        {-12345, 0, kSockUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapResolveError(c.nResolveError, c.nErrno), c.nExpected)
            << "lookup error " << c.nResolveError << ", errno " << c.nErrno;
    }
}

}  // namespace
}  // namespace pelwick
