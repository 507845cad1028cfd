#pragma once

#include "mail/CMsgHeader.h"

namespace pelwick {

// Whether two scanned records name the same message: the same size and
// unique id, and where the server gave no unique id the same From, To,
// Subject and Date as well. The server number is left out: it changes
// when an earlier message is deleted.
bool IsSameMessage(const CMsgHeader& first, const CMsgHeader& second);

// Whether two scanned records are the same message at the same server
// number: a row of one list names what the same row of the other names.
bool IsSameListing(const CMsgHeader& first, const CMsgHeader& second);

}  // namespace pelwick
