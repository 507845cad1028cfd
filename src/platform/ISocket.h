#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/CTlsOptions.h"

namespace pelwick {

// Codes of the last socket error, in the numbering the error-name table uses.
// Native codes are mapped onto these by each implementation.
enum SocketErrorCode : int {
    kSockNoError = 0,
    // A native error with no counterpart in this numbering; it has no name
    // in the table, so it shows as an unknown code.
    kSockUnknown = 10000,
    kSockEACCES = 10013,
    kSockEFAULT = 10014,
    kSockEINVAL = 10022,
    kSockEMFILE = 10024,
    kSockEWOULDBLOCK = 10035,
    kSockEINPROGRESS = 10036,
    kSockENOTSOCK = 10038,
    kSockEDESTADDRREQ = 10039,
    kSockEPROTOTYPE = 10041,
    kSockEPROTONOSUPPORT = 10043,
    kSockESOCKTNOSUPPORT = 10044,
    kSockEAFNOSUPPORT = 10047,
    kSockEADDRINUSE = 10048,
    kSockEADDRNOTAVAIL = 10049,
    kSockENETDOWN = 10050,
    kSockENETUNREACH = 10051,
    kSockECONNABORTED = 10053,
    kSockECONNRESET = 10054,
    kSockENOBUFS = 10055,
    kSockEISCONN = 10056,
    kSockENOTCONN = 10057,
    kSockETIMEDOUT = 10060,
    kSockECONNREFUSED = 10061,
    kSockEHOSTUNREACH = 10065,
    kSockNOTINITIALISED = 10093,
    kSockHOST_NOT_FOUND = 11001,
    kSockTRY_AGAIN = 11002,
    kSockNO_RECOVERY = 11003,
    // Not a native code: TLS refused the server (its certificate, protocol
    // or records). GetTlsError says what was wrong.
    kSockTLS_FAILED = 12000,
};

// One blocking stream connection. Every blocking call ends within the
// implementation's time-out; a time-out is a failure with kSockETIMEDOUT.
class ISocket {
public:
    virtual ~ISocket() = default;

    virtual bool Create() = 0;
    // Resolves the host name; true when the connection is established.
    virtual bool Connect(const std::string& strHost, unsigned nPort) = 0;
    // Bytes sent; 0 or less is a failure.
    virtual int Send(const char* pData, int nLength) = 0;
    // Bytes received, 0 when the peer has closed, -1 on error or time-out.
    virtual int Receive(char* pBuffer, int nLength) = 0;
    virtual void Close() = 0;
    virtual void ShutdownSend() = 0;
    virtual int GetLastError() const = 0;
    // Turns the connection into TLS: right after Connect, or once the server
    // has agreed to STLS/STARTTLS. The certificate is checked against the
    // options. On false the socket is closed: the caller ends the operation,
    // never carrying on in plain.
    virtual bool StartTls(const CTlsOptions& options) = 0;
    // The last TLS failure as a text for the user ("TLS Error - ..."),
    // empty when there has been none since StartTls.
    virtual std::string GetTlsError() const = 0;
    // The one call another thread may make, at any time while the socket
    // exists: the wait in progress and every later call fail at once with
    // kSockECONNABORTED. For a program that is closing.
    virtual void Abort() = 0;
};

class ISocketFactory {
public:
    virtual ~ISocketFactory() = default;
    virtual std::unique_ptr<ISocket> MakeSocket() = 0;
};

}  // namespace pelwick
