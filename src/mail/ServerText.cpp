/*
 * Takes fields and numbers out of a line and masks control characters in text to be shown.
 * GetField and HasField share one walk, FromField, which returns the rest of the line and reports
 * whether the wanted field was reached. No state is kept between calls, and results are returned
 * as copies or plain values.
 */
#include "mail/ServerText.h"

#include <climits>

namespace pelwick {

namespace {

bool IsSeparator(char ch, char chSeparator) {
    return ch == chSeparator || ch == '\r' || ch == '\n';
}

std::size_t FindSeparator(std::string_view str, char chSeparator) {
    for (std::size_t i = 0; i < str.size(); ++i) {
        if (IsSeparator(str[i], chSeparator)) return i;
    }
    return std::string_view::npos;
}

// The line from the start of the n-th field on, or from the last field's
// start when it has fewer; bReached tells which.
std::string_view FromField(std::string_view strLine, int nField, char chSeparator,
                           bool& bReached) {
    std::string_view strRest = strLine;
    bReached = true;
    // Every separator counts, so two in a row enclose an empty field: "a,,b" split at commas has
    // "a", "" and "b". An nField of 0 or less skips the loop and gives the first field.
    for (int i = 0; i < nField; ++i) {
        const std::size_t nPos = FindSeparator(strRest, chSeparator);
        if (nPos == std::string_view::npos) {
            bReached = false;
            break;
        }
        strRest.remove_prefix(nPos + 1);
    }
    return strRest;
}

}  // namespace

std::string GetField(std::string_view strLine, int nField, char chSeparator) {
    bool bReached = false;
    const std::string_view strRest = FromField(strLine, nField, chSeparator, bReached);
    const std::size_t nEnd = FindSeparator(strRest, chSeparator);
    return std::string(nEnd == std::string_view::npos ? strRest : strRest.substr(0, nEnd));
}

bool HasField(std::string_view strLine, int nField, char chSeparator) {
    bool bReached = false;
    FromField(strLine, nField, chSeparator, bReached);
    return bReached;
}

long ParseAtol(std::string_view strText) {
    std::size_t i = 0;
    while (i < strText.size() &&
           (strText[i] == ' ' || (strText[i] >= '\t' && strText[i] <= '\r'))) {
        ++i;
    }
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) {
        bNegative = strText[i] == '-';
        ++i;
    }
    long nValue = 0;
    for (; i < strText.size() && strText[i] >= '0' && strText[i] <= '9'; ++i) {
        const int nDigit = strText[i] - '0';
        // Tested before the multiplication, because signed overflow is undefined. With a 32-bit
        // long, 214748364 may still take the digit 7, but an 8 clamps.
        if (nValue > (LONG_MAX - nDigit) / 10) return bNegative ? LONG_MIN : LONG_MAX;
        nValue = nValue * 10 + nDigit;
    }
    return bNegative ? -nValue : nValue;
}

namespace {

std::string ReplaceControls(std::string_view strText, bool bKeepTabs) {
    std::string strSafe;
    strSafe.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // Unsigned, since a plain char may be signed: bytes from 0x80 up would then be negative
        // and pass for controls below 0x20.
        const auto ch = static_cast<unsigned char>(strText[i]);
        if (ch == '\t' && bKeepTabs) {
            strSafe += '\t';
        } else if (ch < 0x20 || ch == 0x7F) {
            strSafe += '?';
        } else if (ch == 0xC2 && i + 1 < strText.size() &&
                   static_cast<unsigned char>(strText[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(strText[i + 1]) <= 0x9F) {
            strSafe += '?';  // a C1 control (such as CSI) encoded as UTF-8
            ++i;
        } else {
            strSafe += static_cast<char>(ch);
        }
    }
    return strSafe;
}

}  // namespace

std::string MakeDisplaySafe(std::string_view strText) { return ReplaceControls(strText, false); }

std::string MakeDisplaySafeKeepingTabs(std::string_view strText) {
    return ReplaceControls(strText, true);
}

}  // namespace pelwick
