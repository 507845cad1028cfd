#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mail/CMailMessage.h"
#include "mail/CMessageClock.h"
#include "mail/COutgoingMail.h"
#include "mail/CSessionSettings.h"
#include "mail/CSmtpCapabilities.h"
#include "mail/CSmtpReplyReader.h"
#include "platform/IAgentLink.h"
#include "platform/ISocket.h"

namespace pelwick {

// Sends one message through the mailbox's SMTP server on a connection of
// its own. The caller holds the host lock and the send lock.
class CSmtpSender {
public:
    // Error text taken from a refusing reply.
    static constexpr std::size_t kErrorTextLength = 64;

    CSmtpSender(ISocketFactory& socketFactory, IAgentLink& agent, const CMessageClock& clock);
    CSmtpSender(const CSmtpSender&) = delete;
    CSmtpSender& operator=(const CSmtpSender&) = delete;

    // 1 when the server accepted the message; on 0 the reason has been
    // given to the agent. No connection is left open either way.
    int Send(const CSessionSettings& settings, const CMailMessage& message);

private:
    bool Connect(const CSessionSettings& settings);
    bool Greet(const CSessionSettings& settings);
    bool Ehlo(const CSessionSettings& settings);
    std::optional<CSmtpReply> AskEhlo(const CSessionSettings& settings);
    bool UpgradeWithStartTls(const CSessionSettings& settings);
    bool StartTls(const CSessionSettings& settings);
    bool SignIn(const CSessionSettings& settings);
    bool AuthPlain(const CConnectionSecurity& security);
    bool AuthLogin(const CConnectionSecurity& security);
    bool Transfer(const COutgoingMail& mail);
    bool SendRecipients(const COutgoingMail& mail);
    bool SendContent(const COutgoingMail& mail);
    bool Command(const std::string& strCommand);
    bool SendText(std::string_view strText);
    bool SendAll(std::string_view strText);
    // The next whole reply; none when the server said nothing usable, which
    // has then been reported.
    std::optional<CSmtpReply> ReadReply();
    bool ReadPositiveReply();
    bool ReadReplyWithCode(std::string_view strCode);
    bool ReportRefusal(const CSmtpReply& reply);
    void Quit();
    // Gives the text to the agent; always false, for the failing path.
    bool Report(const std::string& strText);
    // Reports and sends nothing more, not even QUIT: the conversation can
    // no longer be trusted.
    bool EndWithoutQuit(const std::string& strText);

    ISocketFactory& m_socketFactory;
    IAgentLink& m_agent;
    CMessageClock m_clock;
    std::unique_ptr<ISocket> m_pSocket;
    bool m_bConnected = false;
    CSmtpReplyReader m_replyReader;
    CSmtpCapabilities m_capabilities;
};

}  // namespace pelwick
