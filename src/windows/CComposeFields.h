#pragma once

#include <string>

namespace pelwick {

// The four fields of a compose window's bar, as shown or as typed.
struct CComposeFields {
    std::string m_strTo;
    std::string m_strSubject;
    std::string m_strCc;
    std::string m_strFrom;
};

}  // namespace pelwick
