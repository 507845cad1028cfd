/*
 * Builds a small certificate authority in memory with OpenSSL and issues server certificates from
 * it. The constructor makes two keys, lets the CA sign itself, then issues the server
 * certificates, so the CA has to come first. Two of the certificates are then written as PEM files
 * to a new temporary folder, which the destructor removes. A step that fails a Require check ends
 * the construction with an exception. Certificates are handed out as bare pointers that stay owned
 * by the object.
 */
#include "CTestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace pelwick {

namespace {

constexpr long kDaySeconds = 24L * 60 * 60;
// Long enough that no test run outlives it.
constexpr long kValidSeconds = 30 * kDaySeconds;
constexpr char kServerNames[] = "DNS:localhost,IP:127.0.0.1";

void Require(bool bDone, const char* pszWhat) {
    if (!bDone) throw std::runtime_error(std::string("test certificates: ") + pszWhat);
}

EvpPkeyPtr MakeKey() {
    // EC keys: made in a moment, unlike RSA ones.
    EvpPkeyPtr pKey(EVP_EC_gen("P-256"));
    Require(pKey != nullptr, "key");
    return pKey;
}

void AddExtension(X509* pCert, X509* pIssuer, int nNid, const char* pszValue) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, pIssuer, pCert, nullptr, nullptr, 0);
    X509_EXTENSION* pExtension = X509V3_EXT_conf_nid(nullptr, &context, nNid, pszValue);
    Require(pExtension && X509_add_ext(pCert, pExtension, -1) == 1, "extension");
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(pExtension);
}

// Filled by position in the constructor below, so the order of the fields matters.
struct CCertRequest {
    long nSerial;
    const char* pszCommonName;
    const char* pszNames;  // subjectAltName, or none for a CA
    long nFromSeconds;     // validity, from now
    long nToSeconds;
};

// Signed by the issuer, or by its own key when pIssuer is none.
X509Ptr MakeCertificate(const CCertRequest& request, EVP_PKEY* pKey, X509* pIssuer,
                        EVP_PKEY* pIssuerKey) {
    X509Ptr pCert(X509_new());
    Require(pCert != nullptr, "certificate");
    X509* p = pCert.get();
    X509_set_version(p, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(p), request.nSerial);
    X509_gmtime_adj(X509_getm_notBefore(p), request.nFromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(p), request.nToSeconds);
    X509_set_pubkey(p, pKey);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(p), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(request.pszCommonName), -1,
                               -1, 0);
    // A self-signed certificate names itself as issuer, so its subject has to be set before this
    // point.
    X509* pSigner = pIssuer ? pIssuer : p;
    X509_set_issuer_name(p, X509_get_subject_name(pSigner));
    if (request.pszNames) {
        AddExtension(p, pSigner, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(p, pSigner, NID_subject_alt_name, request.pszNames);
    } else {
        AddExtension(p, pSigner, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(p, pSigner, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would break it. X509_sign returns the signature's size, hence the test for more than
    // 0.
    Require(X509_sign(p, pIssuerKey, EVP_sha256()) > 0, "signature");
    return pCert;
}

void WritePem(const std::string& strPath, X509* pCert) {
    FILE* pFile = std::fopen(strPath.c_str(), "w");
    Require(pFile != nullptr, "file");
    const bool bWritten = PEM_write_X509(pFile, pCert) == 1;
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also reports data that could not be flushed.
    Require(std::fclose(pFile) == 0 && bWritten, "file");
}

}  // namespace

CTestCertificates::CTestCertificates()
    : m_pCaKey(MakeKey()), m_pServerKey(MakeKey()) {
    m_pCa = MakeCertificate({1, "pelwick test CA", nullptr, 0, kValidSeconds}, m_pCaKey.get(),
                            nullptr, m_pCaKey.get());
    EVP_PKEY* pKey = m_pServerKey.get();
    m_pGood = MakeCertificate({2, "localhost", kServerNames, 0, kValidSeconds}, pKey, m_pCa.get(),
                              m_pCaKey.get());
    // Valid from two days ago until one day ago (-172800 to -86400 seconds). Names and signature
    // are right, so expiry is the one reason to refuse it.
    m_pExpired = MakeCertificate({3, "localhost", kServerNames, -2 * kDaySeconds, -kDaySeconds},
                                 pKey, m_pCa.get(), m_pCaKey.get());
    m_pSelfSigned = MakeCertificate({4, "localhost", kServerNames, 0, kValidSeconds}, pKey, nullptr,
                                    pKey);
    m_pOtherHost = MakeCertificate({5, "other.example.org", "DNS:other.example.org", 0,
                                    kValidSeconds},
                                   pKey, m_pCa.get(), m_pCaKey.get());

    std::string strTemplate =
        (std::filesystem::temp_directory_path() / "pelwick-tls-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string holds the real folder name afterwards.
    Require(::mkdtemp(strTemplate.data()) != nullptr, "folder");
    m_strFolder = strTemplate;
    m_strCaFile = m_strFolder + "/ca.pem";
    m_strSelfSignedFile = m_strFolder + "/self-signed.pem";
    WritePem(m_strCaFile, m_pCa.get());
    WritePem(m_strSelfSignedFile, m_pSelfSigned.get());
}

CTestCertificates::~CTestCertificates() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_strFolder, ignored);
}

X509* CTestCertificates::Certificate(EServer eServer) const {
    switch (eServer) {
        case EServer::kGood: return m_pGood.get();
        case EServer::kExpired: return m_pExpired.get();
        case EServer::kSelfSigned: return m_pSelfSigned.get();
        case EServer::kOtherHost: return m_pOtherHost.get();
    }
    return nullptr;
}

}  // namespace pelwick
