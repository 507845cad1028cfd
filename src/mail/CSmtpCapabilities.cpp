/*
 * Turns an EHLO reply into two sets of upper-case words, and answers each query by folding the
 * asked word the same way before the lookup, so both sides of a comparison are in one form.
 */
#include "mail/CSmtpCapabilities.h"

#include <cctype>
#include <sstream>

namespace pelwick {

namespace {

// "250-" or "250 " before each keyword line.
constexpr std::size_t kReplyCodeLength = 4;

std::string UpperCase(std::string_view strText) {
    std::string strUpper(strText);
    for (char& ch : strUpper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return strUpper;
}

}  // namespace

CSmtpCapabilities CSmtpCapabilities::FromEhloReply(const CSmtpReply& reply) {
    CSmtpCapabilities capabilities;
    for (std::size_t i = 1; i < reply.m_lines.size(); ++i) {
        const std::string& strLine = reply.m_lines[i];  // untrusted server text
        // A bare "250" or "250 " carries no keyword. Skipping it also keeps substr from getting a
        // start past the end of the line, which would throw.
        if (strLine.size() <= kReplyCodeLength) continue;
        std::istringstream words(UpperCase(std::string_view(strLine).substr(kReplyCodeLength)));
        std::string strKeyword;
        if (!(words >> strKeyword)) continue;
        capabilities.m_keywords.insert(strKeyword);
        if (strKeyword != "AUTH") continue;
        // What is left on the line is the mechanisms: "250-AUTH PLAIN LOGIN" adds PLAIN and LOGIN.
        // The parameters of other keywords are dropped.
        for (std::string strMechanism; words >> strMechanism;) {
            capabilities.m_mechanisms.insert(strMechanism);
        }
    }
    return capabilities;
}

bool CSmtpCapabilities::Offers(std::string_view strKeyword) const {
    return m_keywords.contains(UpperCase(strKeyword));
}

bool CSmtpCapabilities::OffersAuth(std::string_view strMechanism) const {
    return m_mechanisms.contains(UpperCase(strMechanism));
}

}  // namespace pelwick
