/*
 * Keeps one message and carries out what a window asks of it: quoting it for a reply, filling and
 * collecting the compose bar, sending, deleting, and saving to or loading from a file.
 * CollectFields puts the typed text into m_message, and Send passes that member on, so the
 * collecting has to come first. Serialize and Deserialize walk one table of fields, which keeps
 * the written and the read order the same. The modified flag and the agent with its document id
 * are the state that decides how a window closes and whether a mailbox hears of it.
 */
#include "windows/CPelwickDoc.h"

#include "mail/ServerText.h"
#include "mail/Utf8Text.h"
#include "tray/TrayMessages.h"
#include "windows/CPwkArchiveReader.h"
#include "windows/CPwkArchiveWriter.h"
#include "windows/CPwkFile.h"
#include "windows/CRtfWriter.h"

namespace pelwick {

namespace {

constexpr char kLineEnd[] = "\r\n";

// The strings of a .pwk file in their order; Text is no header field.
struct CField {
    const char* pszName;
    std::string CMsgHeader::*pHeaderField;
};
constexpr CField kFileFields[] = {
    {"To", &CMsgHeader::m_strTo},
    {"From", &CMsgHeader::m_strFrom},
    {"Subject", &CMsgHeader::m_strSubject},
    {"MimeVersion", &CMsgHeader::m_strMimeVersion},
    {"Date", &CMsgHeader::m_strDate},
    {"Text", nullptr},
};
// The count also sets how much of a file CPwkFile reads, so a field added to the table alone must
// not compile.
static_assert(std::size(kFileFields) == kPwkStringFields);

// For reading into a message and for writing one out.
template <class TMessage>
auto& FieldOf(TMessage& message, const CField& field) {
    // A null member pointer stands for the text, which lies beside the header. The result is const
    // for a const message, so one function serves both Serialize and Deserialize.
    return field.pHeaderField ? message.m_header.*field.pHeaderField : message.m_strText;
}

}  // namespace

void CPelwickDoc::SetAgent(IMessageActions* pActions, std::uint64_t nDocumentId) {
    m_pActions = pActions;
    m_nDocumentId = nDocumentId;
}

std::string CPelwickDoc::Caption(std::string_view strFrameTitle,
                                 std::string_view strDocumentTitle) {
    return std::string(strFrameTitle) + kCaptionSeparator + std::string(strDocumentTitle);
}

// ---- replies ----------------------------------------------------------------

void CPelwickDoc::QuoteText(std::string_view strPrefix) {
    // With the prefix "> ", "a", CR LF, CR LF, "b" becomes "> a", CR LF, "> ", CR LF: the empty
    // line is quoted too, and "b" goes because no line end follows it.
    std::string strQuoted;
    std::string_view rest = m_message.m_strText;
    for (std::size_t nEnd = rest.find(kLineEnd); nEnd != std::string_view::npos;
         nEnd = rest.find(kLineEnd)) {
        strQuoted.append(strPrefix).append(rest.substr(0, nEnd)).append(kLineEnd);
        rest.remove_prefix(nEnd + 2);
    }
    m_message.m_strText = std::move(strQuoted);
}

void CPelwickDoc::MakeReplySubject() {
    std::string& strSubject = m_message.m_header.m_strSubject;
    // The test is case-sensitive and needs no space: "Re:x" stays, while "re: x" becomes "Re: re:
    // x".
    if (!strSubject.starts_with(kReplyMarker)) strSubject = kReplySubjectPrefix + strSubject;
}

CMailMessage CPelwickDoc::MakeReply() const {
    // The work is done on a second document, so the message being read keeps its text and subject.
    // Only the message is copied, not the agent or the document id.
    CPelwickDoc reply(m_message);
    reply.QuoteText(kReplyPrefix);
    reply.MakeReplySubject();
    return reply.GetMailMessage();
}

// ---- the compose window's fields ---------------------------------------------

CComposeFields CPelwickDoc::GetComposeFields() const {
    const CMsgHeader& header = m_message.m_header;
    // The order is that of CComposeFields: To, Subject, Cc, From. An empty return address shows as
    // "<>".
    return {MakeDisplaySafe(header.m_strFrom), MakeDisplaySafe(header.m_strSubject), "",
            "<" + MakeDisplaySafe(header.m_strReturnEmail) + ">"};
}

void CPelwickDoc::CollectFields(const std::vector<std::string>& displayLines,
                                const CComposeFields& fields) {
    // Starting from a copy keeps the header fields that the bar does not show. m_message is
    // replaced only in the last step.
    CMailMessage message = m_message;
    message.m_strText.clear();
    // An empty control still reports one line.
    if (displayLines.empty()) message.m_strText = kLineEnd;
    for (const std::string& strLine : displayLines) {
        std::string_view rest = strLine;
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
        // The test comes after the body so that an empty line still sends its CR LF. For a line
        // that is not empty, Utf8CutLength has to return more than zero, or the loop would not
        // end.
        do {
            const std::size_t nPiece = Utf8CutLength(rest, kMaxSentLineBytes);
            message.m_strText.append(rest.substr(0, nPiece)).append(kLineEnd);
            rest.remove_prefix(nPiece);
        } while (!rest.empty());
    }
    message.m_header.m_strTo = fields.m_strTo;
    message.m_header.m_strFrom = fields.m_strFrom;
    message.m_header.m_strSubject = fields.m_strSubject;
    message.m_header.m_strCc = fields.m_strCc;
    SetMailMessage(std::move(message));
}

// ---- the window's buttons ---------------------------------------------------

void CPelwickDoc::CloseWithoutSaving() {
    // The flag goes first: the handler closes the window, and that close asks about saving while
    // the flag is set.
    SetModifiedFlag(false);
    if (m_fnClose) m_fnClose();
}

bool CPelwickDoc::Send(IUserInterface& dialogs) {
    // Only the pointer is needed here, not HasAgent, because a compose window has no document id.
    // Without a pointer the result is 0, which FinishSend reports as not sent.
    const int nResult = m_pActions != nullptr ? m_pActions->SendMailMessage(m_message) : 0;
    return FinishSend(nResult, dialogs);
}

bool CPelwickDoc::FinishSend(int nResult, IUserInterface& dialogs) {
    if (nResult != 0) {
        CloseWithoutSaving();
        return true;
    }
    (void)dialogs.MessageBox(kMessageNotSent, kApplicationTitle, MessageButtons::Ok,
                             MessageIcon::None);
    return false;
}

int CPelwickDoc::DeleteAndClose() {
    // The deletion runs before the close, since a close that leads to OnClosed clears the agent
    // and the id. A result of 0 also stands for a document without a mailbox.
    const int nResult = HasAgent() ? m_pActions->DeleteMessageOfDocument(m_nDocumentId) : 0;
    CloseWithoutSaving();
    return nResult;
}

void CPelwickDoc::OnClosed() {
    // The mailbox is told while the id is still known. SetAgent then clears the pointer and, by
    // its default argument, the id, so a second call tells the mailbox nothing.
    if (HasAgent()) m_pActions->OnDocumentClosed(m_nDocumentId);
    SetAgent(nullptr);
}

// ---- the file ---------------------------------------------------------------

bool CPelwickDoc::Serialize(std::string_view strViewText, std::string& bytes,
                            std::string& strError) const {
    CPwkArchiveWriter writer;
    for (const CField& field : kFileFields) {
        // On failure bytes is left as the caller passed it, because it is assigned only after all
        // the fields have been written.
        if (!writer.WriteString(FieldOf(m_message, field))) {
            strError = std::string(kSaveFailed) + "its " + field.pszName +
                       " is longer than a message file can hold.";
            return false;
        }
    }
    writer.WriteRaw(CRtfWriter::FromPlainText(strViewText));
    bytes = writer.Bytes();
    return true;
}

bool CPelwickDoc::Deserialize(std::string_view bytes, std::string& strError) {
    CPwkArchiveReader reader(bytes);
    CMailMessage message;  // what the file does not hold stays empty
    for (const CField& field : kFileFields) {
        // The strings go into a local message, so a failure at the fifth field does not leave four
        // new ones in the document.
        if (!reader.ReadString(FieldOf(message, field))) {
            strError = std::string(kOpenFailed) + reader.Error() + " (" + field.pszName + ").";
            return false;
        }
    }
    m_message = std::move(message);
    // A file names no message on a server.
    if (HasAgent()) m_pActions->OnDocumentClosed(m_nDocumentId);
    // The id is cleared only after the mailbox has heard of it. m_pActions stays, so Send still
    // works, while HasAgent turns false and Delete removes nothing.
    m_nDocumentId = 0;
    m_bModified = false;
    return true;
}

bool CPelwickDoc::SaveFile(const std::string& strPath, std::string_view strViewText,
                           std::string& strError) {
    std::string bytes;
    // The bytes are built before the disk is touched, so a field that is too long never reaches
    // the old file.
    if (!Serialize(strViewText, bytes, strError)) return false;
    std::string strReason;
    if (!CPwkFile::Write(strPath, bytes, strReason)) {
        strError = std::string(kSaveFailed) + strReason + ".";
        return false;
    }
    m_bModified = false;
    return true;
}

bool CPelwickDoc::OpenFile(const std::string& strPath, std::string& strError) {
    std::string bytes;
    bool bCut = false;
    std::string strReason;
    if (!CPwkFile::Read(strPath, bytes, bCut, strReason)) {
        strError = std::string(kOpenFailed) + strReason + ".";
        return false;
    }
    if (Deserialize(bytes, strError)) return true;
    // A cut file is no error by itself, as the part left out may be only rich text. The size
    // becomes the reason only when the strings could not be read either.
    if (bCut) strError = std::string(kOpenFailed) + kTooLarge + ".";
    return false;
}

}  // namespace pelwick
