/*
 * Converts both ways between mailbox numbers and section names; text accepted here is exactly what
 * MailboxSection prints.
 */
#include "config/CProfileLayout.h"

#include <charconv>

namespace pelwick {

std::optional<int> CProfileLayout::ParseMailboxNumber(std::string_view strSection) {
    // from_chars would take "-3" and "007", so the first character is checked beforehand.
    if (strSection.empty() || strSection.front() < '1' || strSection.front() > '9') {
        return std::nullopt;
    }
    int nNumber = 0;
    const char* pEnd = strSection.data() + strSection.size();
    const auto [pStop, error] = std::from_chars(strSection.data(), pEnd, nNumber);
    if (error != std::errc{} || pStop != pEnd || nNumber > kMaxMailboxNumber) {
        return std::nullopt;
    }
    return nNumber;
}

std::string CProfileLayout::MailboxSection(int nNumber) {
    return std::to_string(nNumber);
}

}  // namespace pelwick
