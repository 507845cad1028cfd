#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelwick::fuzz {

// The replies of a canned server by command, so that a canned conversation
// holds whatever order the client asks in. A command it does not know is
// refused, as a server refuses what it does not offer.
class CCannedReplies {
public:
    // The reply to every command line that starts with the text.
    CCannedReplies& On(std::string strCommandStart, std::string strReply);
    std::string ReplyTo(std::string_view strCommand) const;

private:
    std::vector<std::pair<std::string, std::string>> m_replies;
};

}  // namespace pelwick::fuzz
