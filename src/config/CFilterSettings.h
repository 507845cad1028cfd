#pragma once

#include <string>

namespace pelwick {

// The four filter values of a mailbox, as the filter dialog shows them.
struct CFilterSettings {
    std::string m_strTo;
    std::string m_strFrom;
    std::string m_strSubject;
    // Set: the messages that match none of the texts are hidden.
    bool m_bReverse = false;
};

}  // namespace pelwick
