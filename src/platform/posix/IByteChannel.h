#pragma once

namespace pelwick {

// The byte layer a socket's Send and Receive go through: plain TCP today;
// a TLS layer over the same descriptor implements it too, so the session
// code above the socket does not change. Errors are SocketErrorCodes.
class IByteChannel {
public:
    virtual ~IByteChannel() = default;

    // nLength when every byte went out; -1 with nError set otherwise.
    virtual int Send(const char* pData, int nLength, int& nError) = 0;
    // Bytes received, 0 when the peer has closed, -1 with nError set.
    virtual int Receive(char* pBuffer, int nLength, int& nError) = 0;
    // kSockNoError, or the code of the failure.
    virtual int ShutdownSend() = 0;
};

}  // namespace pelwick
