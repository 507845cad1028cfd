/*
 * Answers a command by trying the stored prefixes in the order they were added; the first match
 * wins, so a longer prefix must go before a shorter one that it begins with.
 */
#include "CCannedReplies.h"

namespace pelwick::fuzz {

CCannedReplies& CCannedReplies::On(std::string strCommandStart, std::string strReply) {
    m_replies.emplace_back(std::move(strCommandStart), std::move(strReply));
    return *this;
}

std::string CCannedReplies::ReplyTo(std::string_view strCommand) const {
    for (const auto& [strStart, strReply] : m_replies) {
        if (strCommand.starts_with(strStart)) return strReply;
    }
    return "-ERR unknown command\r\n";
}

}  // namespace pelwick::fuzz
