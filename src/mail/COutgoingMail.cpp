#include "mail/COutgoingMail.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "mail/MailAddresses.h"
#include "mail/MailDate.h"
#include "mail/MimeText.h"
#include "mail/ServerText.h"
#include "mail/SmtpBody.h"
#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

// Of a typed entry that is no address, this much is quoted back: enough to
// find it, short enough for a tooltip.
constexpr std::size_t kQuotedEntryLength = 40;

// Stands in the Message-ID when neither this host nor the sender's domain
// is a usable name.
constexpr const char* kFallbackDomain = "localhost";

bool HasLineBreak(std::string_view strText) {
    return strText.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

COutgoingMail COutgoingMail::Make(const CSessionSettings& settings, const CMailMessage& message,
                                  const CMessageClock& clock) {
    COutgoingMail mail;
    const CMsgHeader& header = message.m_header;
    if (mail.CheckLineBreaks(settings, header) && mail.TakeSender(header) &&
        mail.TakeRecipients(header)) {
        mail.MakeHeaderLines(settings, message, clock);
        mail.m_strBody = MakeSmtpBody(message.m_strText);
    }
    return mail;
}

bool COutgoingMail::Refuse(const std::string& strText) {
    m_strErrorText = MakeDisplaySafe(strText);
    return false;
}

// A line break in a field would end its header line or command early and
// let the rest of the field pass as a header or command of its own.
bool COutgoingMail::CheckLineBreaks(const CSessionSettings& settings, const CMsgHeader& header) {
    const std::pair<const std::string&, const char*> kFields[] = {
        {header.m_strTo, "the To field"},
        {header.m_strFrom, "the From field"},
        {header.m_strCc, "the Cc field"},
        {header.m_strSubject, "the Subject field"},
        {settings.m_strThisHost, "this host's name in the mailbox settings"},
    };
    for (const auto& [strValue, pszWhere] : kFields) {
        if (HasLineBreak(strValue)) {
            return Refuse(std::string("Message not sent - remove the line break in ") + pszWhere);
        }
    }
    return true;
}

bool COutgoingMail::TakeSender(const CMsgHeader& header) {
    const std::vector<std::string> entries = SplitAddressList(header.m_strFrom);
    const std::optional<std::string> strAddress =
        entries.size() == 1 ? AddressOf(entries.front()) : std::nullopt;
    if (!strAddress) {
        return Refuse("Message not sent - the From field needs one e-mail address");
    }
    m_strSender = *strAddress;
    return true;
}

bool COutgoingMail::TakeRecipients(const CMsgHeader& header) {
    for (const std::string* pField : {&header.m_strTo, &header.m_strCc}) {
        for (const std::string& strEntry : SplitAddressList(*pField)) {
            const std::optional<std::string> strAddress = AddressOf(strEntry);
            if (!strAddress) {
                return Refuse("Message not sent - not an e-mail address: '" +
                              strEntry.substr(0, Utf8CutLength(strEntry, kQuotedEntryLength)) + "'");
            }
            // One address named twice would otherwise be delivered twice.
            if (std::find(m_recipients.begin(), m_recipients.end(), *strAddress) ==
                m_recipients.end()) {
                m_recipients.push_back(*strAddress);
            }
        }
    }
    if (m_recipients.empty()) return Refuse("Message not sent - no address in To or Cc");
    return true;
}

void COutgoingMail::MakeHeaderLines(const CSessionSettings& settings, const CMailMessage& message,
                                    const CMessageClock& clock) {
    const CMsgHeader& header = message.m_header;
    const bool bPlainSubject = IsPlainAscii(header.m_strSubject);
    const bool bPlainText = bPlainSubject && IsPlainAscii(header.m_strTo) &&
                            IsPlainAscii(header.m_strFrom) && IsPlainAscii(header.m_strCc) &&
                            IsPlainAscii(message.m_strText);
    const std::string strSubject =
        bPlainSubject ? header.m_strSubject : EncodeHeaderWords(header.m_strSubject);

    m_headerLines.push_back("To: " + header.m_strTo + "\r\n");
    m_headerLines.push_back("Subject: " + strSubject + "\r\n");
    m_headerLines.push_back("From: " + header.m_strFrom + "\r\n");
    if (!header.m_strCc.empty()) m_headerLines.push_back("Cc: " + header.m_strCc + "\r\n");
    m_headerLines.push_back("Date: " + FormatMailDate(clock.Now()) + "\r\n");
    m_headerLines.push_back("Message-ID: <" + clock.UniquePart() + "@" +
                            MessageIdDomain(settings) + ">\r\n");
    if (!bPlainText) {
        // Without these a reader may take the 8-bit text for another
        // character set and show it garbled.
        m_headerLines.push_back("MIME-Version: 1.0\r\n");
        m_headerLines.push_back("Content-Type: text/plain; charset=UTF-8\r\n");
        m_headerLines.push_back("Content-Transfer-Encoding: 8bit\r\n");
    }
}

std::string COutgoingMail::MessageIdDomain(const CSessionSettings& settings) const {
    if (IsPlausibleDomain(settings.m_strThisHost)) return settings.m_strThisHost;
    const std::string strSenderDomain = DomainOf(m_strSender);
    if (IsPlausibleDomain(strSenderDomain)) return strSenderDomain;
    return kFallbackDomain;
}

}  // namespace pelwick
