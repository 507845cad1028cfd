/*
 * Writes, reads and reopens INI profiles through CQtProfileStore and checks values, raw text,
 * permissions and reported failures. Each test has a temporary folder of its own, so no profile
 * carries over to the next. Several tests write with one store and read with another on the same
 * path, which shows that a value reached the file and not just the first store's memory.
 * WriteFile() and FileText() bypass the store to plant or inspect the raw text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CScopedEnvironment.h"
#include "config/qt/CQtProfileStore.h"

namespace pelwick::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

class QtProfileStoreTest : public ::testing::Test {
protected:
    std::string Path(const char* pName = "profile.ini") const {
        return m_folder.filePath(pName).toStdString();
    }
    // Gives an empty array both for an empty file and for one that cannot be opened.
    static QByteArray FileText(const std::string& strPath) {
        QFile file(QString::fromStdString(strPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed assertion leaves only this helper; the calling test goes on.
    static void WriteFile(const std::string& strPath, const QByteArray& text) {
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QFileDevice::Permissions Permissions(const std::string& strPath) {
        return QFile::permissions(QString::fromStdString(strPath));
    }

    QTemporaryDir m_folder;
    // Qt reports the current user's rights beside the owner's, so an exact comparison needs both
    // pairs of flags.
    const QFileDevice::Permissions m_private = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;
};

TEST_F(QtProfileStoreTest, ValuesSurviveIntoANewStore) {
    // Unquoted, these would suffer in an INI file: a comma makes a list, "@" starts an encoded
    // value, a semicolon starts a comment, and outer spaces are dropped. The empty text must come
    // back as itself and not as the default.
    const std::string texts[] = {"plain", "a,b", "@Variant(x)", "quote\" and \\ back",
                                 "p\xc3\xa4ss", " padded ", "semi;colon=#hash", ""};
    {
        // The inner scope ends this store before the second one opens the file.
        CQtProfileStore store(Path());
        ASSERT_TRUE(store.WriteProfileInt("Global", "nUsers", 3));
        ASSERT_TRUE(store.WriteProfileInt("1", "PopHostPort", -7));
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            ASSERT_TRUE(store.WriteProfileString("2", "Text" + std::to_string(i), texts[i]));
        }
    }
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileInt("Global", "nUsers", 0), 3);
    EXPECT_EQ(store.GetProfileInt("1", "PopHostPort", 0), -7);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(store.GetProfileString("2", "Text" + std::to_string(i), "default"), texts[i]);
    }
    // Sections and keys as named, readable by other tools.
    const QByteArray text = FileText(Path());
    EXPECT_TRUE(text.contains("[Global]\nnUsers=3\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[1]\nPopHostPort=-7\n")) << text.toStdString();
}

TEST_F(QtProfileStoreTest, MissingOrUnparsableValuesGiveTheDefault) {
    // Spaces round a number are ignored, so PollMinutes gives 7. 99999999999 does not fit a 32-bit
    // int and 0x10 is not decimal, so both give their default of 1.
    WriteFile(Path(), "[1]\nPopHostPort=abc\nPollMinutes= 7 \nSMTPHostPort=25x\n"
                      "Big=99999999999\nHex=0x10\nEmpty=\nName=Work\n");
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileInt("1", "PopHostPort", 110), 110);
    EXPECT_EQ(store.GetProfileInt("1", "PollMinutes", 10), 7);
    EXPECT_EQ(store.GetProfileInt("1", "SMTPHostPort", 25), 25);
    EXPECT_EQ(store.GetProfileInt("1", "Big", 1), 1);
    EXPECT_EQ(store.GetProfileInt("1", "Hex", 1), 1);
    EXPECT_EQ(store.GetProfileInt("1", "Empty", 4), 4);
    EXPECT_EQ(store.GetProfileInt("1", "Name", 5), 5);
    EXPECT_EQ(store.GetProfileInt("1", "Absent", 6), 6);
    EXPECT_EQ(store.GetProfileInt("2", "Absent", 8), 8);
    EXPECT_EQ(store.GetProfileString("1", "Absent", "dflt"), "dflt");
    // A key that is present but empty is a valid string, although the same key read as a number
    // gave the default 4.
    EXPECT_EQ(store.GetProfileString("1", "Empty", "dflt"), "");
}

TEST_F(QtProfileStoreTest, ProfileIsReadableByTheUserAlone) {
    const std::string strNew = Path("new.ini");
    CQtProfileStore store(strNew);
    ASSERT_TRUE(store.WriteProfileString("1", "Password", "enc1:AAAA"));
    EXPECT_EQ(Permissions(strNew), m_private);
    // Checked after a second write as well, since saving again may replace the file and its
    // permissions with it.
    ASSERT_TRUE(store.WriteProfileString("1", "Username", "alice"));
    EXPECT_EQ(Permissions(strNew), m_private);

    const std::string strOld = Path("old.ini");
    WriteFile(strOld, "[1]\nHost=pop.test\n");
    // Starts out readable by group and others, so that the narrower rights found below must come
    // from the store's write.
    QFile::setPermissions(QString::fromStdString(strOld),
                          m_private | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    CQtProfileStore oldStore(strOld);
    ASSERT_TRUE(oldStore.WriteProfileInt("1", "Active", 1));
    EXPECT_EQ(Permissions(strOld), m_private);
    EXPECT_EQ(oldStore.GetProfileString("1", "Host"), "pop.test");
}

TEST_F(QtProfileStoreTest, FolderOfANewProfileIsMade) {
    // Two folder levels are missing here, so making just the last one would not be enough.
    const std::string strPath = Path("deeper/still/profile.ini");
    CQtProfileStore store(strPath);
    ASSERT_TRUE(store.WriteProfileInt("Global", "nUsers", 1));
    EXPECT_EQ(CQtProfileStore(strPath).GetProfileInt("Global", "nUsers", 0), 1);
}

TEST_F(QtProfileStoreTest, WriteThatCannotReachTheDiskIsReported) {
    // A plain file in the folder's place stops the write for any user, whereas permission bits
    // would not stop root.
    WriteFile(Path("plainfile"), "not a folder");
    CQtProfileStore store(Path("plainfile/profile.ini"));
    EXPECT_FALSE(store.WriteProfileInt("Global", "nUsers", 1));
    EXPECT_FALSE(store.WriteProfileString("1", "Host", "pop.test"));
}

TEST_F(QtProfileStoreTest, MalformedProfileIsRewrittenAndStaysUsable) {
    // One section line lacks its bracket and the next line has no "="; section 2 after them must
    // still be read.
    WriteFile(Path(), "[1\ngarbage line\n[2]\nHost=pop.test\n");
    CQtProfileStore store(Path());
    EXPECT_EQ(store.GetProfileString("2", "Host"), "pop.test");
    EXPECT_TRUE(store.WriteProfileInt("2", "Active", 1));
    // A second write in a row, because a format error left from reading must not make later writes
    // count as failed.
    EXPECT_TRUE(store.WriteProfileInt("2", "BeepFlag", 1));
    CQtProfileStore again(Path());
    EXPECT_EQ(again.GetProfileInt("2", "Active", 0), 1);
    EXPECT_EQ(again.GetProfileInt("2", "BeepFlag", 0), 1);
    EXPECT_EQ(again.GetProfileString("2", "Host"), "pop.test");
}

TEST_F(QtProfileStoreTest, NamesQSettingsWouldMisreadAreRefused) {
    CQtProfileStore store(Path());
    // QSettings treats "General" specially and takes a slash as a separator between groups, so
    // such names would not come back as written.
    const std::pair<std::string, std::string> names[] = {
        {"General", "Key"}, {"1", "a/b"}, {"1/2", "Key"}, {"1", "a\\b"}, {"", "Key"}, {"1", ""},
    };
    for (const auto& [strSection, strKey] : names) {
        EXPECT_FALSE(store.WriteProfileString(strSection, strKey, "v")) << strSection << strKey;
        EXPECT_FALSE(store.WriteProfileInt(strSection, strKey, 1)) << strSection << strKey;
        // Reading a refused name gives the caller's default, just as for a missing key.
        EXPECT_EQ(store.GetProfileString(strSection, strKey, "dflt"), "dflt");
        EXPECT_EQ(store.GetProfileInt(strSection, strKey, 9), 9);
    }
    // Refused writes must not leave even an empty profile behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path())));
}

TEST_F(QtProfileStoreTest, EnvironmentNamesTheProfile) {
    CScopedEnvironment environment;
    environment.Set(CQtProfileStore::kPathVariable, QByteArray::fromStdString(Path("env.ini")));
    {
        CQtProfileStore store;
        EXPECT_TRUE(store.IsPathGiven());
        EXPECT_EQ(store.FileName(), Path("env.ini"));
        ASSERT_TRUE(store.WriteProfileInt("Global", "IntroShown", 1));
    }
    // Opens the file by its explicit path, which proves that the write above went there and not to
    // the default profile.
    EXPECT_EQ(CQtProfileStore(Path("env.ini")).GetProfileInt("Global", "IntroShown", 0), 1);

    environment.Unset(CQtProfileStore::kPathVariable);
    const CQtProfileStore defaultStore;  // only looked at, never written
    EXPECT_FALSE(defaultStore.IsPathGiven());
    EXPECT_THAT(defaultStore.FileName(), EndsWith("/Orlent/pelwick.ini"));
}

}  // namespace
}  // namespace pelwick::test
