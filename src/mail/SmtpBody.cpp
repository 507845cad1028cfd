#include "mail/SmtpBody.h"

#include "mail/Utf8Text.h"

namespace pelwick {

namespace {

// The length of the next piece of a line. A piece that begins with "."
// gets one more dot, so it takes one byte less to stay within the limit.
std::size_t PieceLength(std::string_view strRest) {
    return Utf8CutLength(strRest, kMaxSmtpLineLength - (strRest.front() == '.' ? 1 : 0));
}

void AppendLine(std::string& strOut, std::string_view strLine) {
    do {
        const std::size_t nLength = strLine.empty() ? 0 : PieceLength(strLine);
        if (nLength > 0 && strLine.front() == '.') strOut += '.';
        strOut.append(strLine.substr(0, nLength));
        strOut += "\r\n";
        strLine.remove_prefix(nLength);
    } while (!strLine.empty());
}

}  // namespace

std::string MakeSmtpBody(std::string_view strBody) {
    std::string strOut;
    strOut.reserve(strBody.size() + strBody.size() / 64);
    while (!strBody.empty()) {
        const std::size_t nEnd = strBody.find_first_of("\r\n");
        if (nEnd == std::string_view::npos) {
            // The last line has no line end; the final "\r\n.\r\n" gives it one.
            AppendLine(strOut, strBody);
            strOut.resize(strOut.size() - 2);
            break;
        }
        AppendLine(strOut, strBody.substr(0, nEnd));
        const bool bCrLf = strBody[nEnd] == '\r' && nEnd + 1 < strBody.size() && strBody[nEnd + 1] == '\n';
        strBody.remove_prefix(nEnd + (bCrLf ? 2 : 1));
    }
    return strOut;
}

}  // namespace pelwick
