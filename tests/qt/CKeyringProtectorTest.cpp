/*
 * Checks where a saved mailbox password ends up: in the desktop keyring when one answers,
 * otherwise in the profile in a form that depends on a key file beside it. The tests go from
 * settings through the password protection into a profile in a temporary folder, then read the
 * password back. The private keyring is one instance for the whole process, so the fallback test
 * needs a process in which the fixture has not yet started it. One test drives the keyring
 * protector against a frozen keyring and has to thaw it for the tests that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CPrivateKeyring.h"
#include "CScopedEnvironment.h"
#include "config/MailboxSettings.h"
#include "config/qt/CDesktopPasswordProtection.h"
#include "config/qt/CKeyringProtector.h"
#include "config/qt/CQtProfileStore.h"

namespace pelwick::test {
namespace {

using ::testing::IsEmpty;

// Where no keyring answers, passwords go to the key file, and the user is
// told so once.
TEST(KeyringFallbackTest, WithoutAKeyringTheKeyFileIsUsedAndNamed) {
    // With the private keyring already up, the bus address set below could no longer stand for a
    // desktop without a keyring, so the test is skipped instead of giving a misleading result.
    if (CPrivateKeyring::Instance().WasStarted()) {
        GTEST_SKIP() << "this process already holds the private keyring's bus; "
                        "run each test in its own process, as ctest does";
    }
    CScopedEnvironment environment;
    // A socket path that does not exist makes the connection fail at once and keeps the test away
    // from the session bus of whoever runs it.
    environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelwick-no-bus");
    // D-Bus can look for or launch a session bus through the X display, so that way is closed too.
    environment.Unset("DISPLAY");
    QTemporaryDir folder;
    const std::string strProfile = folder.filePath("profile.ini").toStdString();
    CQtProfileStore store(strProfile);
    const std::string strKeyFile = CDesktopPasswordProtection::DefaultKeyFilePath(store);
    EXPECT_EQ(strKeyFile, folder.filePath("pelwick.key").toStdString());
    std::vector<std::string> notices;
    CDesktopPasswordProtection protection(
        store, strKeyFile,
        [&notices](const std::string& strNotice) { notices.push_back(strNotice); });

    MailboxSettings settings;
    settings.m_strPassword = "s3cret-pw";
    ASSERT_EQ(SaveMailboxSettings(store, protection, "1", settings), SaveResult::Saved);
    // The second save is there for the notice count below: two passwords stored, one notice.
    ASSERT_EQ(SaveMailboxSettings(store, protection, "2", settings), SaveResult::Saved);

    const std::string strStored = store.GetProfileString("1", "Password");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(strStored.rfind("enc1:", 0), 0u) << strStored;
    EXPECT_TRUE(protection.FallbackInUse());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(strKeyFile), std::string::npos) << notices[0];
    // The flag is kept in the profile itself, not just in the protection object.
    EXPECT_EQ(store.GetProfileInt("Global", "KeyFileNoticeShown", 0), 1);
    // Qt reports the owner's rights twice, as Owner and as User, so mode 0600 reads as these four
    // flags. Group or other rights would add flags and fail the comparison.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(strKeyFile)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    EXPECT_EQ(LoadMailboxSettings(store, protection, "1").m_strPassword, "s3cret-pw");
}

// Runs against a keyring of its own on a private bus; skipped where none
// can be started.
class KeyringProtectorTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running.
    void SetUp() override {
        std::string strWhyNot;
        if (!CPrivateKeyring::Instance().EnsureStarted(strWhyNot)) {
            GTEST_SKIP() << "no private keyring: " << strWhyNot;
        }
    }
};

TEST_F(KeyringProtectorTest, PasswordRoundTripsThroughTheKeyring) {
    CKeyringProtector keyring;
    const std::optional<std::string> stored = keyring.Protect("1", "Password", "secret1");
    ASSERT_TRUE(stored.has_value()) << keyring.LastError();
    EXPECT_EQ(*stored, "keyring:1/Password");
    EXPECT_TRUE(keyring.IsProtected(*stored));
    EXPECT_EQ(keyring.Unprotect(*stored), "secret1");

    // Protecting the same section and key again replaces the secret under the unchanged tag. The
    // bytes c3 a4 are one UTF-8 letter, and reading through a new protector shows that the secret
    // is not held in the first object.
    ASSERT_TRUE(keyring.Protect("1", "Password", "changed \xc3\xa4").has_value());
    EXPECT_EQ(CKeyringProtector().Unprotect(*stored), "changed \xc3\xa4");

    // A tag with no entry, an empty tag and an overlong one each give no password, yet do not
    // count as a keyring that fails to answer.
    EXPECT_EQ(keyring.Unprotect("keyring:7/Password"), std::nullopt);
    EXPECT_EQ(keyring.Unprotect("keyring:"), std::nullopt);
    EXPECT_EQ(keyring.Unprotect("keyring:" + std::string(300, 'x')), std::nullopt);
    EXPECT_TRUE(keyring.IsAnswering());
}

TEST_F(KeyringProtectorTest, KeyringThatDoesNotAnswerIsGivenUp) {
    constexpr int kShortTimeoutMs = 500;
    CKeyringProtector keyring(kShortTimeoutMs);
    CPrivateKeyring::Instance().Freeze(true);
    // These checks are EXPECT, not ASSERT, so a failure still reaches the thaw at the end.
    EXPECT_EQ(keyring.Protect("1", "Password", "secret1"), std::nullopt);
    EXPECT_FALSE(keyring.IsAnswering());
    EXPECT_EQ(keyring.Unprotect("keyring:1/Password"), std::nullopt);
    CPrivateKeyring::Instance().Freeze(false);
}

TEST_F(KeyringProtectorTest, SavedMailboxKeepsOnlyATagInTheProfile) {
    QTemporaryDir folder;
    const std::string strProfile = folder.filePath("profile.ini").toStdString();
    CQtProfileStore store(strProfile);
    std::vector<std::string> notices;
    CDesktopPasswordProtection protection(
        store, CDesktopPasswordProtection::DefaultKeyFilePath(store),
        [&notices](const std::string& strNotice) { notices.push_back(strNotice); });
    MailboxSettings settings;
    settings.m_strUsername = "alice";
    settings.m_strPassword = "s3cret-pw";
    settings.m_bActive = 1;
    ASSERT_EQ(SaveMailboxSettings(store, protection, "2", settings), SaveResult::Saved);

    EXPECT_EQ(store.GetProfileString("2", "Password"), "keyring:2/Password");
    QFile file(QString::fromStdString(strProfile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes of the file are searched, so the password would be found under whatever key it
    // was written.
    EXPECT_FALSE(file.readAll().contains("s3cret-pw"));
    EXPECT_EQ(LoadMailboxSettings(store, protection, "2").m_strPassword, "s3cret-pw");
    EXPECT_FALSE(protection.FallbackInUse());
    EXPECT_THAT(notices, IsEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath("pelwick.key")));
}

}  // namespace
}  // namespace pelwick::test
