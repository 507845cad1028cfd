#pragma once

#include <cstdint>
#include <string>

#include "mail/CMailMessage.h"

namespace pelwick {

// What a read or compose window asks of the mailbox behind it. Implemented
// by the tray core; the windows hold it without owning it.
class IMessageActions {
public:
    virtual ~IMessageActions() = default;
    // Deletes on the server the message the read window with this id shows;
    // non-zero when it was deleted.
    virtual int DeleteMessageOfDocument(std::uint64_t nDocumentId) = 0;
    // Sends through the first mailbox; non-zero when the server accepted it.
    virtual int SendMailMessage(CMailMessage message) = 0;
    // The read window with this id has closed: it names no message any more.
    virtual void OnDocumentClosed(std::uint64_t nDocumentId) = 0;
};

// Opens the message windows. Called on the user-interface thread only.
// Document ids are handed out by the caller and never reused in a run.
class IMessageWindows {
public:
    virtual ~IMessageWindows() = default;
    // A read window for a fetched message, with its title.
    virtual bool OpenReadWindow(std::uint64_t nDocumentId, const CMailMessage& message,
                                const std::string& strTitle, IMessageActions& actions) = 0;
    // A compose window: empty for a new message (return address and name
    // filled in), or a reply made from a message.
    virtual bool OpenComposeWindow(const CMailMessage& start, IMessageActions& actions) = 0;
};

}  // namespace pelwick
