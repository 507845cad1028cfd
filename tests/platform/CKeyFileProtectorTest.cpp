/*
 * Runs CKeyFileProtector on real files in a fresh temporary folder per test. Most tests seal a
 * text with Protect, then alter the value, the key file or the protector instance and check what
 * Unprotect gives back. Others prepare the key path first and check whether Protect accepts it and
 * what is left on disk. A refusal shows as std::nullopt, so expected failures are compared with
 * that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/CKeyFileProtector.h"

namespace pelwick::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// In the order of the base64 values, so the next character here stands for a six-bit value one
// higher.
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

class KeyFileProtectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string, which
        // afterwards holds the folder's real name.
        std::string strTemplate = (fs::temp_directory_path() / "pelwick-key-XXXXXX").string();
        ASSERT_NE(::mkdtemp(strTemplate.data()), nullptr);
        m_folder = strTemplate;
        // Only m_folder exists at this point; the folders below it are left for Protect to create,
        // unless a test makes them itself.
        m_keyPath = m_folder / "data" / "pelwick" / "key";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        // lstat looks at the path itself, so a symbolic link would not pass off its target's mode
        // as its own.
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    }
    static std::string FileText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteFile(const fs::path& path, const std::string& strText) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the test goes on.
        std::ofstream(path, std::ios::binary) << strText;
    }

    fs::path m_folder;
    fs::path m_keyPath;
};

TEST_F(KeyFileProtectorTest, RoundTripsAndNeverShowsTheClearText) {
    CKeyFileProtector protector(m_keyPath.string());
    // The third text contains the tag itself, and the fourth needs its explicit length of 8, since
    // a plain literal would end at the NUL.
    const std::string clears[] = {"", "secret1", "p\xc3\xa4ss w=rd:enc1:",
                                  std::string("nul\0byte", 8), std::string(8192, 'x')};
    for (const std::string& strClear : clears) {
        const std::optional<std::string> stored = protector.Protect("1", "Password", strClear);
        ASSERT_TRUE(stored.has_value()) << protector.LastError();
        EXPECT_THAT(*stored, StartsWith("enc1:"));
        EXPECT_TRUE(protector.IsProtected(*stored));
        // An empty text is found in every string, and a very short one could turn up in base64 by
        // chance.
        if (strClear.size() > 3) {
            EXPECT_THAT(*stored, Not(HasSubstr(strClear)));
        }
        EXPECT_EQ(protector.Unprotect(*stored), strClear);
    }
}

TEST_F(KeyFileProtectorTest, SameTextSealsDifferentlyEachTime) {
    CKeyFileProtector protector(m_keyPath.string());
    // Two failed calls would both give std::nullopt and compare equal, so this fails as well when
    // nothing was sealed.
    EXPECT_NE(protector.Protect("1", "Password", "secret1"),
              protector.Protect("1", "Password", "secret1"));
}

TEST_F(KeyFileProtectorTest, KeyFileIsPrivateAndServesTheNextRun) {
    std::string strStored;
    {
        CKeyFileProtector protector(m_keyPath.string());
        strStored = protector.Protect("1", "Password", "secret1").value();
    }
    EXPECT_EQ(Mode(m_keyPath), 0600u);
    EXPECT_EQ(Mode(m_keyPath.parent_path()), 0700u);
    EXPECT_EQ(fs::file_size(m_keyPath), CKeyFileProtector::kKeySize);
    // No temporary file is left beside the key.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_keyPath.parent_path()), {}), 1);

    // A second instance shares nothing with the first but the key file, as after a restart.
    CKeyFileProtector nextRun(m_keyPath.string());
    EXPECT_EQ(nextRun.Unprotect(strStored), "secret1");
}

TEST_F(KeyFileProtectorTest, EveryChangedCharacterIsRefused) {
    CKeyFileProtector protector(m_keyPath.string());
    const std::string strStored = protector.Protect("1", "Password", "secret1").value();
    const std::size_t nTagLength = std::string_view(CKeyFileProtector::kTag).size();
    // Starts behind the tag, so each change hits the encoded data and not the prefix.
    for (std::size_t i = nTagLength; i < strStored.size(); ++i) {
        if (strStored[i] == '=') {
            continue;
        }
        std::string strChanged = strStored;
        const std::size_t nAt = kBase64Alphabet.find(strChanged[i]);
        // The modulo wraps the end: 'A' becomes 'B', while '/' at index 63 gives 64 % 64 = 0,
        // which is 'A'. If the value is padded, the character before '=' has unused low bits, and
        // a change in those alone must be refused too.
        strChanged[i] = kBase64Alphabet[(nAt + 1) % kBase64Alphabet.size()];
        EXPECT_EQ(protector.Unprotect(strChanged), std::nullopt) << "changed at " << i;
    }
}

TEST_F(KeyFileProtectorTest, TruncatedAndGarbageValuesAreRefused) {
    CKeyFileProtector protector(m_keyPath.string());
    const std::string strStored = protector.Protect("1", "Password", "secret1").value();
    // Cutting four characters keeps whole base64 groups and cutting one does not, so both a
    // shortened value and a broken encoding are covered. The additions at the end check that
    // nothing after a valid value is ignored.
    const std::string refused[] = {
        strStored.substr(0, strStored.size() - 4),
        strStored.substr(0, strStored.size() - 1),
        "enc1:",
        "enc1:AAAA",
        "enc1:" + std::string(40, 'A'),  // long enough, but no valid tag
        "enc1:!!!!",
        "enc1: " + strStored.substr(5),
        strStored + "\n",
        strStored + "AAAA",
        "enc1:" + std::string(20000, 'A'),
        "secret1",
        "",
    };
    for (const std::string& strValue : refused) {
        EXPECT_EQ(protector.Unprotect(strValue), std::nullopt) << strValue.substr(0, 60);
    }
    // The refusals must leave the protector usable and its key unchanged.
    EXPECT_EQ(protector.Unprotect(strStored), "secret1");
}

TEST_F(KeyFileProtectorTest, ValueOfAnotherKeyDoesNotOpen) {
    CKeyFileProtector mine(m_keyPath.string());
    CKeyFileProtector other((m_folder / "other" / "key").string());
    const std::string strStored = other.Protect("1", "Password", "secret1").value();
    // Gives this protector a key of its own; without one, the refusal below could come from a
    // missing key instead of a different one.
    EXPECT_TRUE(mine.Protect("1", "Password", "x").has_value());
    EXPECT_EQ(mine.Unprotect(strStored), std::nullopt);
}

TEST_F(KeyFileProtectorTest, OpeningNeverMakesAKey) {
    CKeyFileProtector maker((m_folder / "other" / "key").string());
    const std::string strStored = maker.Protect("1", "Password", "secret1").value();
    CKeyFileProtector protector(m_keyPath.string());
    // The value is well formed and sealed under another key file, so the only thing this path
    // lacks is a key. Unprotect must fail without creating one.
    EXPECT_EQ(protector.Unprotect(strStored), std::nullopt);
    EXPECT_FALSE(fs::exists(m_keyPath));
}

TEST_F(KeyFileProtectorTest, DamagedKeyFileIsNeverReplaced) {
    WriteFile(m_keyPath, "short");
    CKeyFileProtector protector(m_keyPath.string());
    EXPECT_EQ(protector.Protect("1", "Password", "secret1"), std::nullopt);
    EXPECT_THAT(protector.LastError(), HasSubstr("wrong size"));
    // Overwriting the damaged key would make every value sealed under the original one impossible
    // to open, so the file must stay as it was.
    EXPECT_EQ(FileText(m_keyPath), "short");
}

TEST_F(KeyFileProtectorTest, SymbolicLinkAsKeyFileIsRefused) {
    const fs::path target = m_folder / "elsewhere";
    // The target has the right size for a key, which leaves the link as the reason for the
    // refusal.
    WriteFile(target, std::string(CKeyFileProtector::kKeySize, 'k'));
    fs::create_directories(m_keyPath.parent_path());
    fs::create_symlink(target, m_keyPath);
    CKeyFileProtector protector(m_keyPath.string());
    EXPECT_EQ(protector.Protect("1", "Password", "secret1"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(m_keyPath));
}

TEST_F(KeyFileProtectorTest, KeyFileOpenToOthersIsTightened) {
    WriteFile(m_keyPath, std::string(CKeyFileProtector::kKeySize, 'k'));
    fs::permissions(m_keyPath, fs::perms(0644));
    CKeyFileProtector protector(m_keyPath.string());
    const std::optional<std::string> stored = protector.Protect("1", "Password", "secret1");
    ASSERT_TRUE(stored.has_value()) << protector.LastError();
    EXPECT_EQ(Mode(m_keyPath), 0600u);
    // Only the mode may change: with a new key, values sealed earlier would no longer open.
    EXPECT_EQ(FileText(m_keyPath), std::string(CKeyFileProtector::kKeySize, 'k'));
}

TEST_F(KeyFileProtectorTest, OverlongPasswordIsRefused) {
    CKeyFileProtector protector(m_keyPath.string());
    // One byte over the limit, the smallest size that must be refused.
    EXPECT_EQ(protector.Protect("1", "Password",
                                std::string(CKeyFileProtector::kMaxClearSize + 1, 'x')),
              std::nullopt);
}

}  // namespace
}  // namespace pelwick::test
