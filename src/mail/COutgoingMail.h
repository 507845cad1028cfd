#pragma once

#include <string>
#include <vector>

#include "mail/CMailMessage.h"
#include "mail/CMessageClock.h"
#include "mail/CSessionSettings.h"

namespace pelwick {

// What one send puts on the wire, worked out before any connection is made:
// the envelope addresses, the header lines and the body. A message that
// cannot go out as typed gets an error text instead, so that nothing of it
// is sent.
class COutgoingMail {
public:
    static COutgoingMail Make(const CSessionSettings& settings, const CMailMessage& message,
                              const CMessageClock& clock);

    // Empty when the message can be sent; else safe to show.
    const std::string& ErrorText() const { return m_strErrorText; }
    const std::string& Sender() const { return m_strSender; }
    // Every address of To, then of Cc.
    const std::vector<std::string>& Recipients() const { return m_recipients; }
    // Each line with its CR LF, in the order they are sent; the header
    // block's closing empty line is not one of them.
    const std::vector<std::string>& HeaderLines() const { return m_headerLines; }
    // Ready for the wire (see MakeSmtpBody), without the final dot.
    const std::string& Body() const { return m_strBody; }

private:
    bool Refuse(const std::string& strText);
    bool CheckLineBreaks(const CSessionSettings& settings, const CMsgHeader& header);
    bool TakeSender(const CMsgHeader& header);
    bool TakeRecipients(const CMsgHeader& header);
    void MakeHeaderLines(const CSessionSettings& settings, const CMailMessage& message,
                         const CMessageClock& clock);
    std::string MessageIdDomain(const CSessionSettings& settings) const;

    std::string m_strErrorText;
    std::string m_strSender;
    std::vector<std::string> m_recipients;
    std::vector<std::string> m_headerLines;
    std::string m_strBody;
};

}  // namespace pelwick
