#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace pelwick {

// Owners of OpenSSL objects, each freed by its own free function.
template <auto pfnFree>
struct COpenSslFree {
    template <class T>
    void operator()(T* p) const {
        pfnFree(p);
    }
};

using SslCtxPtr = std::unique_ptr<SSL_CTX, COpenSslFree<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, COpenSslFree<SSL_free>>;
using BioPtr = std::unique_ptr<BIO, COpenSslFree<BIO_free_all>>;
using X509Ptr = std::unique_ptr<X509, COpenSslFree<X509_free>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, COpenSslFree<EVP_PKEY_free>>;

}  // namespace pelwick
