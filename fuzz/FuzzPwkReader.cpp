#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "windows/CPelwickDoc.h"
#include "windows/CPwkArchiveReader.h"
#include "windows/CPwkArchiveWriter.h"
#include "windows/PwkFormat.h"
#include "windows/UnicodeText.h"

namespace pelwick::fuzz {

namespace {

// The byte, 16-bit and 32-bit length forms.
constexpr std::array<std::size_t, 3> kLengthFormBytes = {1, 3, 7};
// The escape byte and the wide marker before a wide string's own length.
constexpr std::size_t kWidePrefixBytes = 3;
// A UTF-16 unit of 2 bytes becomes at most 3 bytes of UTF-8.
constexpr std::size_t kUtf8PerUtf16Num = 3;
constexpr std::size_t kUtf8PerUtf16Den = 2;

constexpr const char* kReasons[] = {
    CPwkArchiveReader::kEndsInLength,
    CPwkArchiveReader::kRunsPastEnd,
    CPwkArchiveReader::kTooLong,
    CPwkArchiveReader::kUnknownLength,
};

// Read from the bytes here rather than asked of the reader, so that the
// reader's own decision is checked.
bool BeginsWide(std::string_view bytes) {
    return bytes.size() >= kWidePrefixBytes && bytes.substr(0, kWidePrefixBytes) == "\xFF\xFE\xFF";
}

bool IsValidUtf8(std::string_view str) {
    for (std::size_t nPos = 0; nPos < str.size();) {
        if (!NextUtf8Character(str, nPos)) return false;
    }
    return true;
}

bool IsKnownReason(const std::string& strError) {
    for (const char* pszReason : kReasons) {
        if (strError == pszReason) return true;
    }
    return false;
}

// The bytes of the length form that begins the text: the escape byte
// alone, with a 16-bit length, or with the escape word and 32 bits.
std::size_t LengthFormAt(std::string_view bytes) {
    if (bytes.empty() || bytes[0] != '\xFF') return kLengthFormBytes[0];
    return bytes.substr(1, 2) == "\xFF\xFF" ? kLengthFormBytes[2] : kLengthFormBytes[1];
}

void CheckNarrow(std::string_view consumed, const std::string& str) {
    FuzzCheck(consumed.size() == LengthFormAt(consumed) + str.size(),
              "a narrow string follows a length in one of its forms");
    FuzzCheck(consumed.ends_with(str), "a narrow string is its bytes as they are");
}

void CheckWide(std::string_view consumed, const std::string& str) {
    const std::string_view afterMarker = consumed.substr(kWidePrefixBytes);
    const std::size_t nForm = LengthFormAt(afterMarker);
    FuzzCheck(afterMarker.size() >= nForm, "a wide string has its own length");
    const std::size_t nUnitBytes = afterMarker.size() - nForm;
    FuzzCheck(nUnitBytes % 2 == 0, "a wide string takes whole 2-byte units");
    // One unit gives 1 to 3 bytes of UTF-8, a surrogate pair 4.
    FuzzCheck(str.size() * kUtf8PerUtf16Den <= nUnitBytes * kUtf8PerUtf16Num &&
                  str.size() * 2 >= nUnitBytes,
              "a wide string's UTF-8 is bounded by its units");
    FuzzCheck(IsValidUtf8(str), "a wide string becomes valid UTF-8");
}

// The strings written again and read back are the same strings.
void CheckRoundTrip(const std::string& str) {
    CPwkArchiveWriter writer;
    FuzzCheck(str.size() > kPwkMaxStringBytes || writer.WriteString(str),
              "what can be read can be written");
    CPwkArchiveReader reader(writer.Bytes());
    std::string strBack;
    FuzzCheck(str.size() > kPwkMaxStringBytes || (reader.ReadString(strBack) && strBack == str),
              "a written string reads back");
}

// Every string the bytes hold, from the start until the first that cannot
// be read; each reads as its bytes say.
std::vector<std::string> ReadEveryString(std::string_view bytes) {
    CPwkArchiveReader reader(bytes);
    std::vector<std::string> strings;
    // Each string takes at least its length byte.
    for (std::size_t nReads = 0;; ++nReads) {
        FuzzCheck(nReads <= bytes.size(), "each string read takes bytes");
        const std::size_t nBefore = reader.Remaining();
        std::string str;
        if (!reader.ReadString(str)) {
            FuzzCheck(reader.Remaining() == nBefore, "a failed read stays where it was");
            FuzzCheck(IsKnownReason(reader.Error()), "a failed read says why");
            FuzzCheck(!reader.ReadString(str) && reader.Remaining() == nBefore,
                      "a failed read fails again");
            return strings;
        }
        FuzzCheck(reader.Remaining() < nBefore, "a string read takes bytes");
        const std::string_view consumed =
            bytes.substr(bytes.size() - nBefore, nBefore - reader.Remaining());
        if (BeginsWide(consumed)) {
            CheckWide(consumed, str);
        } else {
            CheckNarrow(consumed, str);
        }
        CheckRoundTrip(str);
        strings.push_back(std::move(str));
    }
}

CMailMessage FilledMessage() {
    CMailMessage message;
    message.m_header.m_strTo = "to@was.test";
    message.m_header.m_strFrom = "from@was.test";
    message.m_header.m_strSubject = "was";
    message.m_header.m_strMimeVersion = "1.0";
    message.m_header.m_strDate = "Mon, 1 Jan 2024 10:00:00 +0000";
    message.m_strText = "was\r\n";
    return message;
}

std::array<std::string, kPwkStringFields> FileFields(const CMailMessage& message) {
    const CMsgHeader& header = message.m_header;
    return {header.m_strTo,          header.m_strFrom, header.m_strSubject,
            header.m_strMimeVersion, header.m_strDate, message.m_strText};
}

bool SameMessage(const CMailMessage& left, const CMailMessage& right) {
    return FileFields(left) == FileFields(right) &&
           left.m_header.m_strCc == right.m_header.m_strCc &&
           left.m_header.m_strReturnEmail == right.m_header.m_strReturnEmail &&
           left.m_header.m_strUid == right.m_header.m_strUid;
}

void CheckRefused(const CPelwickDoc& document, const std::string& strError) {
    FuzzCheck(SameMessage(document.GetMailMessage(), FilledMessage()),
              "a refused file leaves the document as it was");
    FuzzCheck(strError.starts_with(CPelwickDoc::kOpenFailed), "a refused file says so");
    bool bReasonGiven = false;
    for (const char* pszReason : kReasons) {
        bReasonGiven = bReasonGiven || strError.find(pszReason) != std::string::npos;
    }
    FuzzCheck(bReasonGiven, "a refused file says why");
}

// A document opened from the file and saved again opens with the same fields.
void CheckSavedAgain(const CPelwickDoc& document) {
    std::string bytes;
    std::string strError;
    if (!document.Serialize("", bytes, strError)) {
        bool bTooLong = false;
        for (const std::string& strField : FileFields(document.GetMailMessage())) {
            bTooLong = bTooLong || strField.size() > kPwkMaxStringBytes;
        }
        FuzzCheck(bTooLong, "only a field too long for a file stops a save");
        return;
    }
    CPelwickDoc reopened;
    FuzzCheck(reopened.Deserialize(bytes, strError), "a saved document opens");
    FuzzCheck(FileFields(reopened.GetMailMessage()) == FileFields(document.GetMailMessage()),
              "a saved document opens with its fields");
}

void CheckDocument(std::string_view bytes, const std::vector<std::string>& strings) {
    CPelwickDoc document(FilledMessage());
    document.SetModifiedFlag(true);
    std::string strError;
    const bool bOpened = document.Deserialize(bytes, strError);
    FuzzCheck(bOpened == (strings.size() >= kPwkStringFields),
              "a file opens when its six strings can be read");
    if (!bOpened) {
        CheckRefused(document, strError);
        return;
    }
    const auto fields = FileFields(document.GetMailMessage());
    FuzzCheck(std::equal(fields.begin(), fields.end(), strings.begin()),
              "the fields are the file's first six strings");
    FuzzCheck(!document.IsModified() && document.DocumentId() == 0,
              "an opened file is unmodified and names no message on a server");
    CheckSavedAgain(document);
}

}  // namespace

// The archive strings of a .pwk file, and a document opening the file.
void FuzzPwkReader(const std::uint8_t* pData, std::size_t nSize) {
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    CheckDocument(bytes, ReadEveryString(bytes));
}

}  // namespace pelwick::fuzz
