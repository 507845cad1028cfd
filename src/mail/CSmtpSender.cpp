#include "mail/CSmtpSender.h"

#include <algorithm>
#include <climits>

#include "mail/MimeText.h"
#include "mail/ServerText.h"
#include "mail/SocketErrorName.h"
#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

constexpr const char* kNoResponseText = "No response from mail server - message not sent";
constexpr const char* kReplyTooLongText = "Mail server reply too long - message not sent";
constexpr const char* kSendFailedText = "Error sending to mail server - message not sent";
constexpr const char* kSignInNeedsTlsText =
    "Message not sent - sign-in needs a secure connection; choose STARTTLS or TLS";

// The server is ready for the TLS handshake (RFC 3207).
constexpr std::string_view kTlsReadyCode = "220";
// The server asks for the next piece of the sign-in (RFC 4954).
constexpr std::string_view kSignInPromptCode = "334";
// The sign-in was accepted (RFC 4954).
constexpr std::string_view kSignedInCode = "235";

// The whole code on the reply's last line, so "2200" is no "220".
bool HasCode(const CSmtpReply& reply, std::string_view strCode) {
    if (reply.m_eOutcome != CSmtpReply::Outcome::kComplete || reply.m_lines.empty()) return false;
    const std::string& strLast = reply.m_lines.back();  // untrusted server text
    return strLast.starts_with(strCode) &&
           (strLast.size() == strCode.size() || strLast[strCode.size()] == ' ');
}

}  // namespace

CSmtpSender::CSmtpSender(ISocketFactory& socketFactory, IAgentLink& agent,
                         const CMessageClock& clock)
    : m_socketFactory(socketFactory), m_agent(agent), m_clock(clock) {}

int CSmtpSender::Send(const CSessionSettings& settings, const CMailMessage& message) {
    const COutgoingMail mail = COutgoingMail::Make(settings, message, m_clock);
    if (!mail.ErrorText().empty()) {
        Report(mail.ErrorText());
        return 0;
    }
    // Refused before connecting: no credential may ever go out in plain.
    const CConnectionSecurity& security = settings.m_security;
    if (security.m_bSmtpAuth && security.m_smtpSecurity == SmtpSecurity::None) {
        Report(kSignInNeedsTlsText);
        return 0;
    }
    const bool bAccepted =
        Connect(settings) && Greet(settings) && SignIn(settings) && Transfer(mail);
    Quit();
    return bAccepted ? 1 : 0;
}

bool CSmtpSender::Connect(const CSessionSettings& settings) {
    m_replyReader = CSmtpReplyReader();
    m_capabilities = CSmtpCapabilities();
    m_pSocket = m_socketFactory.MakeSocket();
    if (!m_pSocket || !m_pSocket->Create()) return Report("Create send socket failed");
    if (!m_pSocket->Connect(settings.m_strSmtpHost, settings.m_nSmtpPort)) {
        return Report("Connect failed, '" + SocketErrorName(m_pSocket->GetLastError()) + "'");
    }
    m_bConnected = true;
    return settings.m_security.m_smtpSecurity != SmtpSecurity::Tls || StartTls(settings);
}

// A plain mailbox says HELO, as it always has; a secure one says EHLO to
// learn whether the server can start TLS and how it signs in.
bool CSmtpSender::Greet(const CSessionSettings& settings) {
    if (!ReadPositiveReply()) return false;
    switch (settings.m_security.m_smtpSecurity) {
        case SmtpSecurity::None: return Command("HELO " + settings.m_strThisHost);
        case SmtpSecurity::StartTls: return UpgradeWithStartTls(settings);
        case SmtpSecurity::Tls: return Ehlo(settings);
    }
    return false;
}

bool CSmtpSender::Ehlo(const CSessionSettings& settings) {
    const std::optional<CSmtpReply> reply = AskEhlo(settings);
    return reply && (reply->IsPositive() || ReportRefusal(*reply));
}

// The keywords of an earlier EHLO are replaced, never added to, so nothing
// said before a TLS start counts after it.
std::optional<CSmtpReply> CSmtpSender::AskEhlo(const CSessionSettings& settings) {
    m_capabilities = CSmtpCapabilities();
    if (!SendText("EHLO " + settings.m_strThisHost + "\r\n")) return std::nullopt;
    std::optional<CSmtpReply> reply = ReadReply();
    if (reply && reply->IsPositive()) m_capabilities = CSmtpCapabilities::FromEhloReply(*reply);
    return reply;
}

// EHLO, STARTTLS, the TLS start and EHLO again. A server that refuses EHLO
// offers no STARTTLS either. Never goes on in plain.
bool CSmtpSender::UpgradeWithStartTls(const CSessionSettings& settings) {
    const std::string& strHost = settings.m_strSmtpHost;
    if (!AskEhlo(settings)) return false;
    if (!m_capabilities.Offers("STARTTLS")) {
        return Report("TLS Error - " + strHost +
                      " does not offer STARTTLS; choose another connection security");
    }
    if (!SendText("STARTTLS\r\n")) return false;
    const std::optional<CSmtpReply> reply = ReadReply();
    if (!reply) return false;
    if (!HasCode(*reply, kTlsReadyCode)) {
        return Report("TLS Error - " + strHost +
                      " refused STARTTLS; choose another connection security");
    }
    if (m_replyReader.HasPending()) {
        return EndWithoutQuit("TLS Error - " + strHost +
                              " sent data before the TLS start; the connection was ended");
    }
    return StartTls(settings) && Ehlo(settings);
}

bool CSmtpSender::StartTls(const CSessionSettings& settings) {
    const CTlsOptions options{settings.m_strSmtpHost, settings.m_security.m_strTrustedCertFile};
    if (m_pSocket->StartTls(options)) return true;
    // The socket has closed itself: not even QUIT may follow.
    m_bConnected = false;
    const std::string strTlsError = m_pSocket->GetTlsError();
    if (!strTlsError.empty()) return Report(strTlsError);
    return Report("TLS Error - no TLS connection with " + settings.m_strSmtpHost + ", '" +
                  SocketErrorName(m_pSocket->GetLastError()) + "'; try again later");
}

// Reached only over TLS: Send refuses sign-in on a plain mailbox, and
// Greet has started TLS for the others.
bool CSmtpSender::SignIn(const CSessionSettings& settings) {
    const CConnectionSecurity& security = settings.m_security;
    if (!security.m_bSmtpAuth) return true;
    if (m_capabilities.OffersAuth("PLAIN")) return AuthPlain(security);
    if (m_capabilities.OffersAuth("LOGIN")) return AuthLogin(security);
    return Report("Message not sent - " + settings.m_strSmtpHost +
                  " offers no sign-in pelwick knows; check the SMTP server and port");
}

// RFC 4616: an empty authorization identity, the user, the password.
bool CSmtpSender::AuthPlain(const CConnectionSecurity& security) {
    const std::string strCredentials =
        std::string(1, '\0') + security.m_strSmtpUsername + '\0' + security.m_strSmtpPassword;
    return SendText("AUTH PLAIN " + EncodeBase64(strCredentials) + "\r\n") &&
           ReadReplyWithCode(kSignedInCode);
}

bool CSmtpSender::AuthLogin(const CConnectionSecurity& security) {
    return SendText("AUTH LOGIN\r\n") && ReadReplyWithCode(kSignInPromptCode) &&
           SendText(EncodeBase64(security.m_strSmtpUsername) + "\r\n") &&
           ReadReplyWithCode(kSignInPromptCode) &&
           SendText(EncodeBase64(security.m_strSmtpPassword) + "\r\n") &&
           ReadReplyWithCode(kSignedInCode);
}

bool CSmtpSender::Transfer(const COutgoingMail& mail) {
    return Command("MAIL FROM:<" + mail.Sender() + ">") && SendRecipients(mail) &&
           Command("DATA") && SendContent(mail) && ReadPositiveReply();
}

// The first refused recipient ends the send before DATA: the user is told
// the message was not sent, so no one may have received it.
bool CSmtpSender::SendRecipients(const COutgoingMail& mail) {
    for (const std::string& strAddress : mail.Recipients()) {
        if (!Command("RCPT TO:<" + strAddress + ">")) return false;
    }
    return true;
}

bool CSmtpSender::SendContent(const COutgoingMail& mail) {
    for (const std::string& strLine : mail.HeaderLines()) {
        if (!SendText(strLine)) return false;
    }
    return SendText("\r\n") && (mail.Body().empty() || SendText(mail.Body())) &&
           SendText("\r\n.\r\n");
}

bool CSmtpSender::Command(const std::string& strCommand) {
    return SendText(strCommand + "\r\n") && ReadPositiveReply();
}

bool CSmtpSender::SendText(std::string_view strText) {
    return SendAll(strText) || Report(kSendFailedText);
}

bool CSmtpSender::SendAll(std::string_view strText) {
    while (!strText.empty()) {
        const int nLength = static_cast<int>(std::min<std::size_t>(strText.size(), INT_MAX));
        const int nSent = m_pSocket->Send(strText.data(), nLength);
        if (nSent <= 0) return false;
        strText.remove_prefix(std::min<std::size_t>(static_cast<std::size_t>(nSent), strText.size()));
    }
    return true;
}

std::optional<CSmtpReply> CSmtpSender::ReadReply() {
    CSmtpReply reply = m_replyReader.ReadReply(*m_pSocket);
    if (reply.m_eOutcome == CSmtpReply::Outcome::kTooLong) {
        Report(kReplyTooLongText);
        return std::nullopt;
    }
    if (reply.m_eOutcome == CSmtpReply::Outcome::kNoResponse || reply.FirstLine().empty()) {
        Report(kNoResponseText);
        return std::nullopt;
    }
    return reply;
}

bool CSmtpSender::ReadPositiveReply() {
    const std::optional<CSmtpReply> reply = ReadReply();
    return reply && (reply->IsPositive() || ReportRefusal(*reply));
}

bool CSmtpSender::ReadReplyWithCode(std::string_view strCode) {
    const std::optional<CSmtpReply> reply = ReadReply();
    return reply && (HasCode(*reply, strCode) || ReportRefusal(*reply));
}

// The server's own words, cut short. Texts of our own never carry a
// credential, so a refused sign-in shows only what the server said.
bool CSmtpSender::ReportRefusal(const CSmtpReply& reply) {
    const std::string strFirst = reply.FirstLine();  // untrusted server text
    return Report(strFirst.substr(0, Utf8CutLength(strFirst, kErrorTextLength)));
}

void CSmtpSender::Quit() {
    if (!m_pSocket) return;
    // The reply is never read: the outcome is settled, and a server that
    // stays silent must not hold the caller. A failed QUIT changes nothing.
    if (m_bConnected) SendAll("QUIT\r\n");
    m_pSocket->Close();
    m_pSocket.reset();
    m_bConnected = false;
}

bool CSmtpSender::Report(const std::string& strText) {
    m_agent.SetErrorText(MakeDisplaySafe(strText));
    m_agent.UpdateTrayIcon();
    return false;
}

bool CSmtpSender::EndWithoutQuit(const std::string& strText) {
    m_bConnected = false;
    return Report(strText);
}

}  // namespace pelwick
