#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/CMailMessage.h"
#include "platform/IMessageWindows.h"
#include "platform/IUserInterface.h"
#include "windows/CComposeFields.h"

namespace pelwick {

// The document behind every read and compose window: one message, where
// its window's requests go, and the .pwk file format. User-interface
// thread only.
class CPelwickDoc {
public:
    static constexpr char kReplyPrefix[] = "> ";
    static constexpr char kReplyMarker[] = "Re:";
    static constexpr char kReplySubjectPrefix[] = "Re: ";
    static constexpr char kMessageNotSent[] = "Message was not sent!";
    // The frames' own titles, before " - " and the document's title.
    static constexpr char kReadFrameTitle[] = "Pelwick";
    static constexpr char kComposeFrameTitle[] = "New Message";
    static constexpr char kCaptionSeparator[] = " - ";
    static constexpr char kFileFilter[] = "Pelwick Files (*.pwk)";
    static constexpr char kFileExtension[] = ".pwk";
    // Before the reason a file cannot be read or written.
    static constexpr char kOpenFailed[] = "The message file cannot be opened: ";
    static constexpr char kSaveFailed[] = "The message cannot be saved: ";
    static constexpr char kTooLarge[] = "the file is too large";

    CPelwickDoc() = default;
    explicit CPelwickDoc(CMailMessage message) : m_message(std::move(message)) {}

    // Where Send and Delete go. A read window opened from a mailbox has a
    // document id; compose windows and files have none, and their Delete
    // removes nothing.
    void SetAgent(IMessageActions* pActions, std::uint64_t nDocumentId = 0);
    IMessageActions* GetActions() const { return m_pActions; }
    std::uint64_t DocumentId() const { return m_nDocumentId; }
    bool HasAgent() const { return m_pActions != nullptr && m_nDocumentId != 0; }

    const CMailMessage& GetMailMessage() const { return m_message; }
    void SetMailMessage(CMailMessage message) { m_message = std::move(message); }
    std::string GetSubject() const { return m_message.m_header.m_strSubject; }
    std::string GetText() const { return m_message.m_strText; }
    std::string GetReturnEmail() const { return m_message.m_header.m_strReturnEmail; }
    void SetReturnEmail(std::string strEmail) { m_message.m_header.m_strReturnEmail = std::move(strEmail); }
    void SetReturnName(std::string strName) { m_message.m_header.m_strReturnName = std::move(strName); }
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(std::string strTitle) { m_strTitle = std::move(strTitle); }
    // What a frame shows: its own title, " - " and the document's.
    static std::string Caption(std::string_view strFrameTitle, std::string_view strDocumentTitle);

    // Text becomes its lines, each with the prefix and ended by CR LF;
    // what follows the last CR LF is dropped.
    void QuoteText(std::string_view strPrefix);
    // "Re: " before a Subject that does not begin with "Re:" exactly.
    void MakeReplySubject();
    // What the compose window of a reply to this message starts with: the
    // whole message, quoted, with the reply subject.
    CMailMessage MakeReply() const;

    // Longest piece of a text line that Send takes as one line; a longer
    // line goes as several, so nothing typed is lost.
    static constexpr std::size_t kMaxSentLineBytes = 1000;

    // What a compose window's bar shows when it opens: To the message's
    // From (a reply goes to its sender), Subject, an empty CC, and the
    // return address in angle brackets as From; every one safe to show.
    CComposeFields GetComposeFields() const;
    // Send's first half: the bar's fields and the text from the control's
    // display lines, each ended by CR LF. Index, MimeVersion, Date, size and
    // the return address stay as they were.
    void CollectFields(const std::vector<std::string>& displayLines, const CComposeFields& fields);

    // The window's own close, which asks nothing when IsModified is false.
    void SetCloseHandler(std::function<void()> fnClose) { m_fnClose = std::move(fnClose); }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified) { m_bModified = bModified; }
    // The Close buttons: closed with no question about saving.
    void CloseWithoutSaving();
    // Sends the message through the first mailbox. Sent: the window closes
    // with no question. Not sent: the user is told and everything stays.
    bool Send(IUserInterface& dialogs);
    // Send's second half, for a window that ran the exchange elsewhere.
    bool FinishSend(int nResult, IUserInterface& dialogs);
    // The read window's Delete: the message is deleted on the server when
    // the document has a mailbox, and the window closes either way.
    int DeleteAndClose();
    // The window has closed, whichever way: its mailbox forgets it, and
    // the document reaches the mailbox no more.
    void OnClosed();

    // The .pwk bytes, with the view's text as the rich text at the end.
    // False when a field is too long to be read back.
    bool Serialize(std::string_view strViewText, std::string& bytes, std::string& strError) const;
    // Fields 1 to 6; the rich text after them is not shown, so not read.
    // On failure the document is unchanged and strError says why.
    bool Deserialize(std::string_view bytes, std::string& strError);
    // A saved document counts as not modified.
    bool SaveFile(const std::string& strPath, std::string_view strViewText, std::string& strError);
    bool OpenFile(const std::string& strPath, std::string& strError);

private:
    CMailMessage m_message;
    IMessageActions* m_pActions = nullptr;
    std::uint64_t m_nDocumentId = 0;
    std::string m_strTitle;
    bool m_bModified = false;
    std::function<void()> m_fnClose;
};

}  // namespace pelwick
