#pragma once

#include <set>
#include <string>
#include <string_view>

#include "mail/CSmtpReply.h"

namespace pelwick {

// What a server said it can do in its reply to EHLO: the extension
// keywords and the AUTH mechanisms, compared without regard to case.
class CSmtpCapabilities {
public:
    // The reply's lines after the first, which only names the server.
    static CSmtpCapabilities FromEhloReply(const CSmtpReply& reply);

    bool Offers(std::string_view strKeyword) const;
    bool OffersAuth(std::string_view strMechanism) const;

private:
    std::set<std::string> m_keywords;    // upper case
    std::set<std::string> m_mechanisms;  // upper case
};

}  // namespace pelwick
