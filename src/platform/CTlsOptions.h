#pragma once

#include <string>

namespace pelwick {

// What a TLS start checks the server against.
struct CTlsOptions {
    // The server's name as the user configured it (a name or an IP literal);
    // the certificate must be issued for it.
    std::string m_strHost;
    // A PEM file of certificates trusted besides the system's, for instance
    // a server's own self-signed one; empty for the system's alone.
    std::string m_strTrustedCertFile;
};

}  // namespace pelwick
