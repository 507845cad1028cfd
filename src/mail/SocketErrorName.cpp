/*
 * Turns a socket error code into its Winsock name by searching a fixed table.
 */
#include "mail/SocketErrorName.h"

#include <utility>

#include "platform/ISocket.h"

namespace pelwick {

std::string SocketErrorName(int nCode) {
    // Keyed by the constants of ISocket.h, so a native errno value must be mapped onto that
    // numbering before it is looked up here. The search compares every row in turn, so the order
    // of rows does not matter.
    static constexpr std::pair<int, const char*> kNames[] = {
        {kSockEFAULT, "WSAEFAULT"},
        {kSockEINVAL, "WSAEINVAL"},
        {kSockEMFILE, "WSAEMFILE"},
        {kSockEWOULDBLOCK, "WSAEWOULDBLOCK"},
        {kSockEINPROGRESS, "WSAEINPROGRESS"},
        {kSockENOTSOCK, "WSAENOTSOCK"},
        {kSockEDESTADDRREQ, "WSAEDESTADDRREQ"},
        {kSockEPROTOTYPE, "WSAEPROTOTYPE"},
        {kSockEPROTONOSUPPORT, "WSAEPROTONOSUPPORT"},
        {kSockESOCKTNOSUPPORT, "WSAESOCKTNOSUPPORT"},
        {kSockEAFNOSUPPORT, "WSAEAFNOSUPPORT"},
        {kSockEADDRINUSE, "WSAEADDRINUSE"},
        {kSockEADDRNOTAVAIL, "WSAEADDRNOTAVAIL"},
        {kSockENETDOWN, "WSAENETDOWN"},
        {kSockENETUNREACH, "WSAENETUNREACH"},
        {kSockENOBUFS, "WSAENOBUFS"},
        {kSockEISCONN, "WSAEISCONN"},
        {kSockETIMEDOUT, "WSAETIMEDOUT"},
        {kSockECONNREFUSED, "WSAECONNREFUSED"},
        {kSockNOTINITIALISED, "WSANOTINITIALISED"},
    };
    for (const auto& [nKnown, pszName] : kNames) {
        if (nKnown == nCode) return pszName;
    }
    // Codes without a row end here, kSockUnknown and kSockTLS_FAILED among them.
    return "Don't know this error code";
}

}  // namespace pelwick
