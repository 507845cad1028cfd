/*
 * Checks how CPelwickDoc writes a message to bytes or to a .pwk file and reads it back. In-memory
 * tests fix the exact layout, the length prefixes and the rich text that follows the six fields;
 * disk tests cover saving, reopening and error messages; corpus tests open prepared good and
 * damaged files. A failed read must leave the document as it was, so those tests start from a
 * filled message and look for its values afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "windows/CPelwickDoc.h"
#include "windows/CPwkArchiveReader.h"
#include "windows/CRtfWriter.h"
#include "windows/PwkFormat.h"

namespace pelwick::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The corpus is located from the path of this source file, so the source tree must be present
// where the tests run.
const std::filesystem::path kCorpus =
    std::filesystem::path(__FILE__).parent_path() / "corpus" / "pwk";

// Stands in for the mailbox behind a window and remembers the ids of documents reported closed.
// Its other two calls do nothing and return 0.
class CNoActions : public IMessageActions {
public:
    int DeleteMessageOfDocument(std::uint64_t) override { return 0; }
    int SendMailMessage(CMailMessage) override { return 0; }
    void OnDocumentClosed(std::uint64_t nDocumentId) override { m_closed.push_back(nDocumentId); }
    std::vector<std::uint64_t> m_closed;
};

// Fills fields that the file format does not store as well, such as Cc and the UID, so that a test
// can tell whether they are really gone after reading.
CMailMessage FullMessage() {
    CMailMessage message;
    CMsgHeader& header = message.m_header;
    header.m_nIndex = 3;
    header.m_strTo = "me@home.test";
    header.m_strFrom = "Ann <ann@a.test>";
    header.m_strCc = "cc@a.test";
    header.m_strSubject = "Lunch";
    header.m_strMimeVersion = "1.0";
    header.m_strDate = "Mon, 2 Mar 2026 10:00:00 +0100";
    header.m_nSize = 1740;
    header.m_strReturnName = "Me";
    header.m_strReturnEmail = "me@home.test";
    header.m_strUid = "uid-ann";
    message.m_strText = "From: Ann <ann@a.test>\r\n\r\nNoon?\r\n";
    return message;
}

std::string Serialized(const CPelwickDoc& document, std::string_view strViewText = "") {
    std::string bytes;
    std::string strError;
    EXPECT_TRUE(document.Serialize(strViewText, bytes, strError)) << strError;
    return bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs unchanged on platforms that translate line ends. A file that
    // cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> CorpusFiles(const char* pszKind) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus / pszKind)) {
        if (entry.path().extension() == ".pwk") files.push_back(entry.path());
    }
    // A directory iterator promises no order; sorting makes runs visit the files in the same
    // sequence.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PelwickDocFileTest, FieldsOneToSixThenTheRichTextByteForByte) {
    CMailMessage message;
    message.m_header.m_strTo = "a";
    message.m_header.m_strFrom = "bc";
    message.m_header.m_strSubject = "";
    message.m_header.m_strMimeVersion = "1.0";
    message.m_header.m_strDate = "d";
    message.m_strText = "x\r\n";
    // Each field is a length byte followed by its bytes, in the order To, From, Subject, MIME
    // version, Date and text; the empty subject is a lone zero byte. The literals are split
    // because a following hex digit would join the escape: "\x01" and "a" written together would
    // be one character.
    static constexpr char kFields[] = "\x01" "a" "\x02" "bc" "\x00" "\x03" "1.0" "\x01" "d" "\x03" "x\r\n";
    // The size is passed explicitly because the zero byte of the empty subject would otherwise end
    // the string early. Subtracting 1 drops the terminating null of the literal.
    const std::string strExpected =
        std::string(kFields, sizeof kFields - 1) + CRtfWriter::FromPlainText("edited");
    // The view's text "edited" goes into the rich text, while the sixth field still holds the
    // message's own text.
    EXPECT_EQ(Serialized(CPelwickDoc(message), "edited"), strExpected);
}

TEST(PelwickDocFileTest, SubjectLengthsTakeTheFormTheirSizeNeeds) {
    struct Case {
        std::size_t nLength;
        std::string strLengthBytes;
    };
    // 254 still fits in the single length byte. 300 is 0x012C, written as the marker 0xFF and then
    // two bytes, low byte first: 2C 01.
    const Case cases[] = {{254, "\xFE"}, {300, "\xFF\x2C\x01"}};
    for (const Case& c : cases) {
        CMailMessage message;
        message.m_header.m_strSubject.assign(c.nLength, 's');
        const std::string bytes = Serialized(CPelwickDoc(message));
        // To and From are empty: one zero byte each.
        EXPECT_EQ(bytes.substr(2, c.strLengthBytes.size()), c.strLengthBytes) << c.nLength;
        EXPECT_EQ(bytes.substr(2 + c.strLengthBytes.size(), c.nLength), message.m_header.m_strSubject);
    }
}

TEST(PelwickDocFileTest, ADocumentReadBackHasItsSixFieldsAndNothingElse) {
    const CMailMessage original = FullMessage();
    CNoActions actions;
    CPelwickDoc document;
    // The agent, the id and the modified flag are set beforehand so that the checks below show
    // reading resets them.
    document.SetAgent(&actions, 12);
    document.SetModifiedFlag(true);
    std::string strError;
    ASSERT_TRUE(document.Deserialize(Serialized(CPelwickDoc(original), "view text"), strError));

    const CMailMessage& read = document.GetMailMessage();
    for (auto pField : {&CMsgHeader::m_strTo, &CMsgHeader::m_strFrom, &CMsgHeader::m_strSubject,
                        &CMsgHeader::m_strMimeVersion, &CMsgHeader::m_strDate}) {
        EXPECT_EQ(read.m_header.*pField, original.m_header.*pField);
    }
    EXPECT_EQ(read.m_strText, original.m_strText);
    // These fields are filled in the original but not written, so they must come back empty, like
    // the index and size, which return to 0.
    for (auto pField : {&CMsgHeader::m_strCc, &CMsgHeader::m_strReturnName,
                        &CMsgHeader::m_strReturnEmail, &CMsgHeader::m_strUid}) {
        EXPECT_EQ(read.m_header.*pField, "");
    }
    EXPECT_EQ(read.m_header.m_nIndex, 0);
    EXPECT_EQ(read.m_header.m_nSize, 0);
    // A file names no message on a server: the mailbox forgets the window.
    EXPECT_FALSE(document.HasAgent());
    EXPECT_EQ(actions.m_closed, std::vector<std::uint64_t>{12});
    EXPECT_FALSE(document.IsModified());
}

TEST(PelwickDocFileTest, TheRichTextIsSmallValidRtfOfTheViewsText) {
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strBody;
    };
    const Case cases[] = {
        {"lines", "a\r\nb\nc\rd", "a\\par\r\nb\\par\r\nc\\par\r\nd"},
        {"rtf's own characters", "{\\}", "\\{\\\\\\}"},
        {"tab and a control", "a\tb\x1B", "a\\tab b\\'1b"},
        {"beyond ASCII", "\xC3\xA9\xE2\x82\xAC", "\\u233?\\u8364?"},
        {"beyond the first plane", "\xF0\x9F\x8E\x89", "\\u-10180?\\u-8311?"},
        {"no UTF-8", "\xE9" "t\xC3", "\\'e9t\\'c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(CRtfWriter::FromPlainText(c.strText),
                  std::string(CRtfWriter::kHeader) + c.strBody + CRtfWriter::kTrailer);
    }
}

TEST(PelwickDocFileTest, AFieldTooLongToReadBackIsNotSaved) {
    CMailMessage message;
    // One byte over the limit is enough to refuse the save. The output string must keep its old
    // content, and the error names the field that was too long.
    message.m_strText.assign(kPwkMaxStringBytes + 1, 'x');
    std::string bytes = "untouched";
    std::string strError;
    EXPECT_FALSE(CPelwickDoc(message).Serialize("", bytes, strError));
    EXPECT_EQ(bytes, "untouched");
    EXPECT_THAT(strError, StartsWith(CPelwickDoc::kSaveFailed));
    EXPECT_THAT(strError, HasSubstr("Text"));
}

// Gives each disk test a directory of its own, named after the random seed and the test, and
// removes it afterwards.
class PelwickDocDiskTest : public ::testing::Test {
protected:
    PelwickDocDiskTest() {
        m_dir = std::filesystem::temp_directory_path() /
                ("pelwick-doc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything an interrupted run left under the same name, so the test starts with an
        // empty directory.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~PelwickDocDiskTest() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
};

TEST_F(PelwickDocDiskTest, SavedAndOpenedAgain) {
    const std::string strPath = (m_dir / "lunch.pwk").string();
    CPelwickDoc saved(FullMessage());
    saved.SetModifiedFlag(true);
    std::string strError;
    ASSERT_TRUE(saved.SaveFile(strPath, "edited", strError)) << strError;
    // A successful save clears the modified flag, leaves exactly the bytes Serialize produces for
    // the same view text, and leaves no ".part" file beside the result.
    EXPECT_FALSE(saved.IsModified());
    EXPECT_EQ(ReadFile(strPath), Serialized(saved, "edited"));
    EXPECT_FALSE(std::filesystem::exists(strPath + ".part"));

    CPelwickDoc opened;
    ASSERT_TRUE(opened.OpenFile(strPath, strError)) << strError;
    EXPECT_EQ(opened.GetSubject(), "Lunch");
    EXPECT_EQ(opened.GetText(), FullMessage().m_strText);
}

TEST_F(PelwickDocDiskTest, FilesThatCannotBeReadOrWrittenSayWhy) {
    std::string strError;
    CPelwickDoc document(FullMessage());
    EXPECT_FALSE(document.OpenFile((m_dir / "missing.pwk").string(), strError));
    EXPECT_EQ(strError, std::string(CPelwickDoc::kOpenFailed) + "the file cannot be opened.");
    // A directory is refused as well. Only the refusal is checked here, not its wording, and the
    // message loaded earlier must survive both attempts.
    EXPECT_FALSE(document.OpenFile(m_dir.string(), strError));
    EXPECT_EQ(document.GetSubject(), "Lunch");

    // Saving does not create missing directories; it fails and reports that the file cannot be
    // written.
    const std::string strPath = (m_dir / "no-such-dir" / "x.pwk").string();
    EXPECT_FALSE(document.SaveFile(strPath, "", strError));
    EXPECT_EQ(strError, std::string(CPelwickDoc::kSaveFailed) + "the file cannot be written.");
    EXPECT_FALSE(std::filesystem::exists(strPath));
}

TEST(PelwickDocCorpusTest, DamagedFilesAreRefusedAndLeaveTheDocumentAsItWas) {
    const auto files = CorpusFiles("bad");
    // An empty corpus would let the loop below pass without testing anything. The same guard
    // stands in the test of the good files.
    ASSERT_FALSE(files.empty()) << "no corpus in " << kCorpus;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        CPelwickDoc document(FullMessage());
        std::string strError;
        EXPECT_FALSE(document.OpenFile(path.string(), strError));
        EXPECT_THAT(strError, StartsWith(CPelwickDoc::kOpenFailed));
        // The message must contain one of the archive reader's four reasons, so a damaged file
        // that fails merely because it could not be opened does not pass.
        const bool bKnownReason = strError.find(CPwkArchiveReader::kEndsInLength) != std::string::npos ||
                                  strError.find(CPwkArchiveReader::kRunsPastEnd) != std::string::npos ||
                                  strError.find(CPwkArchiveReader::kTooLong) != std::string::npos ||
                                  strError.find(CPwkArchiveReader::kUnknownLength) != std::string::npos;
        EXPECT_TRUE(bKnownReason) << strError;
        EXPECT_EQ(document.GetSubject(), "Lunch");
        EXPECT_EQ(document.GetText(), FullMessage().m_strText);
    }
}

TEST(PelwickDocCorpusTest, FilesInEveryLengthFormOpen) {
    const auto files = CorpusFiles("good");
    ASSERT_FALSE(files.empty()) << "no corpus in " << kCorpus;
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        CPelwickDoc document;
        std::string strError;
        EXPECT_TRUE(document.OpenFile(path.string(), strError)) << strError;
    }
    CPelwickDoc wide;
    std::string strError;
    ASSERT_TRUE(wide.OpenFile((kCorpus / "good" / "wide-fields.pwk").string(), strError));
    // The literal is split before "e", a hex digit that would otherwise be taken into the escape.
    EXPECT_EQ(wide.GetSubject(), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\x89");
    EXPECT_EQ(wide.GetMailMessage().m_header.m_strFrom, "Zo\xC3\xAB <zoe@z.test>");
    CPelwickDoc longer;
    ASSERT_TRUE(longer.OpenFile((kCorpus / "good" / "long-subject-and-text.pwk").string(), strError));
    EXPECT_EQ(longer.GetSubject(), std::string(300, 'S'));
    // 12000 * 6 is 72000 bytes, more than the 65535 that a two-byte length can count, and the
    // subject of 300 is beyond the single-byte form.
    EXPECT_EQ(longer.GetText().size(), 12000u * 6);
}

}  // namespace
}  // namespace pelwick::test
