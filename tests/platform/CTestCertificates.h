#pragma once

#include <string>

#include "platform/posix/OpenSslPointers.h"

namespace pelwick {

// Certificates made at run time for TLS tests: a test CA, server
// certificates signed by it (one right, some wrong in one way each) and a
// self-signed one, with PEM files of the CA and the self-signed certificate
// in a temporary folder that goes with the object.
class CTestCertificates {
public:
    enum class EServer {
        kGood,        // localhost and 127.0.0.1, signed by the CA
        kExpired,     // as kGood, but its validity ended yesterday
        kSelfSigned,  // localhost and 127.0.0.1, signed by its own key
        kOtherHost,   // other.example.org only, signed by the CA
    };

    // Throws std::runtime_error when OpenSSL or the folder fails.
    CTestCertificates();
    ~CTestCertificates();
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    X509* Certificate(EServer eServer) const;
    // The one key of every server certificate.
    EVP_PKEY* ServerKey() const { return m_pServerKey.get(); }
    const std::string& CaFile() const { return m_strCaFile; }
    const std::string& SelfSignedFile() const { return m_strSelfSignedFile; }

private:
    X509Ptr m_pCa;
    EvpPkeyPtr m_pCaKey;
    EvpPkeyPtr m_pServerKey;
    X509Ptr m_pGood;
    X509Ptr m_pExpired;
    X509Ptr m_pSelfSigned;
    X509Ptr m_pOtherHost;
    std::string m_strFolder;
    std::string m_strCaFile;
    std::string m_strSelfSignedFile;
};

}  // namespace pelwick
