#pragma once

// Mail texts the tests put into Maildirs: LF line ends, as Maildir keeps them.

#include <cstddef>
#include <string>

namespace pelwick::test {

// A plain message; the body is padded with 'x' lines to at least
// nBodyLength bytes, so the sizes of two messages can be chosen.
std::string MessageText(const std::string& strFrom, const std::string& strSubject,
                        const std::string& strBody, std::size_t nBodyLength = 0);

}  // namespace pelwick::test
