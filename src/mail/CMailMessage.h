#pragma once

#include <string>

#include "mail/CMsgHeader.h"

namespace pelwick {

// A header record with a message text; always passed as a whole copy.
struct CMailMessage {
    CMsgHeader m_header;
    // Retrieved: every line, headers included, each ended by CR LF.
    // Outgoing: the body.
    std::string m_strText;
    // Carried along; the protocol engine neither sets nor reads it.
    std::string m_strExtra;
};

}  // namespace pelwick
