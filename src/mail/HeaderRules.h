#pragma once

#include <string>

#include "mail/CMsgHeader.h"

namespace pelwick {

// Which header lines a pass keeps.
enum class HeaderPass {
    Scan,       // the TOP n 0 pass of a check
    Retrieval,  // a message being fetched: also Apparently-To
};

// Applies one header line (untrusted server text) to the record. The first
// field, up to the first space, is compared exactly and case-sensitively; on
// a match the value is the line without the name and the one character after
// it, and replaces any earlier value. Other lines are ignored.
void ApplyHeaderLine(const std::string& strLine, HeaderPass pass, CMsgHeader& header);

}  // namespace pelwick
