#include "mail/CSmtpSender.h"

#include <algorithm>
#include <climits>

#include "mail/ServerText.h"
#include "mail/SocketErrorName.h"
#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

constexpr const char* kNoResponseText = "No response from mail server - message not sent";
constexpr const char* kReplyTooLongText = "Mail server reply too long - message not sent";
constexpr const char* kSendFailedText = "Error sending to mail server - message not sent";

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
    // EHLO, STARTTLS and AUTH will come between Greet and Transfer.
    const bool bAccepted = Connect(settings) && Greet(settings) && Transfer(mail);
    Quit();
    return bAccepted ? 1 : 0;
}

bool CSmtpSender::Connect(const CSessionSettings& settings) {
    m_replyReader = CSmtpReplyReader();
    m_pSocket = m_socketFactory.MakeSocket();
    if (!m_pSocket || !m_pSocket->Create()) return Report("Create send socket failed");
    if (!m_pSocket->Connect(settings.m_strSmtpHost, settings.m_nSmtpPort)) {
        return Report("Connect failed, '" + SocketErrorName(m_pSocket->GetLastError()) + "'");
    }
    m_bConnected = true;
    return true;
}

bool CSmtpSender::Greet(const CSessionSettings& settings) {
    return ReadPositiveReply() && Command("HELO " + settings.m_strThisHost);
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

bool CSmtpSender::ReadPositiveReply() {
    const CSmtpReply reply = m_replyReader.ReadReply(*m_pSocket);
    if (reply.m_eOutcome == CSmtpReply::Outcome::kTooLong) return Report(kReplyTooLongText);
    const std::string strFirst = reply.FirstLine();  // untrusted server text
    if (reply.m_eOutcome == CSmtpReply::Outcome::kNoResponse || strFirst.empty()) {
        return Report(kNoResponseText);
    }
    if (reply.IsPositive()) return true;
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

}  // namespace pelwick
