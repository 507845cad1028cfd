/*
 * Builds a minimal message text and pads its body to a chosen size.
 */
#include "integration/MessageText.h"

#include <algorithm>

namespace pelwick::test {

namespace {

constexpr std::size_t kPadLineLength = 60;

}  // namespace

std::string MessageText(const std::string& strFrom, const std::string& strSubject,
                        const std::string& strBody, std::size_t nBodyLength) {
    std::string strPadded = strBody;
    while (strPadded.size() < nBodyLength) {
        // For 100 missing bytes this adds lines of 60 and 40, newline included; nLine is at least
        // 1, so nLine - 1 cannot wrap.
        const std::size_t nLine = std::min(kPadLineLength, nBodyLength - strPadded.size());
        strPadded += std::string(nLine - 1, 'x') + "\n";
    }
    return "From: " + strFrom + "\nTo: test@example.test\nSubject: " + strSubject + "\n\n" + strPadded;
}

}  // namespace pelwick::test
