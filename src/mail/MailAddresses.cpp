/*
 * Splits an address list into entries, extracts the bare address from an entry, and checks
 * addresses and domain names by their form alone, with no lookup. Splitting and extraction each
 * pass their text in order through a scanner of their own, so a comma or bracket inside quotes or
 * a comment is plain text to both. Entries come out of the split trimmed but unchecked; it is
 * AddressOf that rejects a malformed one, by returning nothing.
 */
#include "mail/MailAddresses.h"

namespace pelwick {

namespace {

// The longest domain name DNS can carry.
constexpr std::size_t kMaxDomainLength = 253;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trim(std::string_view str) {
    while (!str.empty() && IsBlank(str.front())) str.remove_prefix(1);
    while (!str.empty() && IsBlank(str.back())) str.remove_suffix(1);
    return str;
}

// Walks an entry the way the address syntax nests: quotes (with backslash
// escapes), parenthesised comments (nested), angle brackets.
class CEntryScanner {
public:
    // Consumes one character; true when it stands outside every nesting.
    bool Outside(char ch) {
        // Handled before anything else, so that an escaped quote or parenthesis cannot open or
        // close a nesting.
        if (m_bEscaped) {
            m_bEscaped = false;
            return false;
        }
        if (m_bQuoted) {
            if (ch == '\\') m_bEscaped = true;
            if (ch == '"') m_bQuoted = false;
            return false;
        }
        if (m_nCommentDepth > 0) {
            if (ch == '\\') m_bEscaped = true;
            if (ch == '(') ++m_nCommentDepth;
            if (ch == ')') --m_nCommentDepth;
            return false;
        }
        if (ch == '"') m_bQuoted = true;
        if (ch == '(') m_nCommentDepth = 1;
        // An opening mark counts as inside what it opens, just as the closing mark does above, so
        // callers see neither as outside text.
        if (ch == '"' || ch == '(') return false;
        return true;
    }

private:
    bool m_bQuoted = false;
    bool m_bEscaped = false;
    int m_nCommentDepth = 0;
};

bool IsAddress(std::string_view strAddress) {
    for (const char ch : strAddress) {
        const auto uch = static_cast<unsigned char>(ch);
        if (uch <= 0x20 || uch == 0x7F || ch == '<' || ch == '>' || ch == ',') return false;
    }
    // The last @ divides the address and needs text on both sides: "@x" and "a@" both fail.
    const std::size_t nAt = strAddress.rfind('@');
    return nAt != std::string_view::npos && nAt > 0 && nAt + 1 < strAddress.size();
}

}  // namespace

std::vector<std::string> SplitAddressList(std::string_view strList) {
    std::vector<std::string> entries;
    CEntryScanner scanner;
    bool bInAngle = false;
    std::size_t nStart = 0;
    // Runs one step past the end, so the last entry, which has no comma after it, is cut by the
    // same code. The list "a@x, ,b@y" gives two entries, as the blank one is dropped.
    for (std::size_t i = 0; i <= strList.size(); ++i) {
        const bool bEnd = i == strList.size();
        if (!bEnd) {
            const char ch = strList[i];
            if (!scanner.Outside(ch)) continue;
            if (ch == '<') bInAngle = true;
            if (ch == '>') bInAngle = false;
            if (ch != ',' || bInAngle) continue;
        }
        const std::string_view strEntry = Trim(strList.substr(nStart, i - nStart));
        if (!strEntry.empty()) entries.emplace_back(strEntry);
        nStart = i + 1;
    }
    return entries;
}

std::optional<std::string> AddressOf(std::string_view strEntry) {
    CEntryScanner scanner;
    std::string strBare;
    std::size_t nOpen = std::string_view::npos;
    for (std::size_t i = 0; i < strEntry.size(); ++i) {
        const char ch = strEntry[i];
        const bool bOutside = scanner.Outside(ch);
        // Once a "<" is open, the first ">" outside quotes and comments decides the result, and
        // the text after it is not looked at.
        if (nOpen != std::string_view::npos) {
            if (!bOutside || ch != '>') continue;
            const std::string_view strInside = Trim(strEntry.substr(nOpen + 1, i - nOpen - 1));
            if (!IsAddress(strInside)) return std::nullopt;
            return std::string(strInside);
        }
        if (bOutside && ch == '<') nOpen = i;
        if (bOutside && ch != '<') strBare += ch;
    }
    if (nOpen != std::string_view::npos) return std::nullopt;  // "<" never closed
    const std::string_view strAddress = Trim(strBare);
    if (!IsAddress(strAddress)) return std::nullopt;
    return std::string(strAddress);
}

std::string DomainOf(std::string_view strAddress) {
    const std::size_t nAt = strAddress.rfind('@');
    return nAt == std::string_view::npos ? std::string() : std::string(strAddress.substr(nAt + 1));
}

// No dot is required, so a single label such as "localhost" passes.
bool IsPlausibleDomain(std::string_view strName) {
    if (strName.empty() || strName.size() > kMaxDomainLength) return false;
    if (strName.front() == '.' || strName.back() == '.') return false;
    for (const char ch : strName) {
        const bool bLetterOrDigit = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                    (ch >= '0' && ch <= '9');
        if (!bLetterOrDigit && ch != '-' && ch != '.') return false;
    }
    return true;
}

}  // namespace pelwick
