/*
 * Checks how password protection chooses between two protectors: the keyring is tried first, and
 * the key file takes over when the keyring fails. The fixture holds one fake for each, an
 * in-memory profile and a list of notices, and the protection objects built from it work on that
 * shared state. Since the profile outlives a protection object, a second object built within one
 * test can play the next program run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/CPasswordProtection.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PasswordProtectionTest : public ::testing::Test {
protected:
    CPasswordProtection MakeProtection() {
        // The notice callback captures this, so the returned object must not outlive the fixture.
        // Notices from several protection objects collect in the same list.
        return CPasswordProtection(m_keyring, m_keyFile, m_store, "/home/u/.local/share/pelwick/key",
                                   [this](const std::string& strNotice) {
                                       m_notices.push_back(strNotice);
                                   });
    }

    // The two tags must differ: a stored form then shows which protector made it and which one has
    // to open it.
    CFakePasswordProtector m_keyring{"keyring:"};
    CFakePasswordProtector m_keyFile{"enc1:"};
    CMemoryProfileStore m_store;
    std::vector<std::string> m_notices;
};

TEST_F(PasswordProtectionTest, KeyringIsUsedWhileItAnswers) {
    CPasswordProtection protection = MakeProtection();
    EXPECT_EQ(protection.Protect("1", "Password", "pw"), m_keyring.StoredFormOf("pw"));
    EXPECT_THAT(m_keyFile.ProtectCalls(), IsEmpty());
    EXPECT_FALSE(protection.FallbackInUse());
    EXPECT_THAT(m_notices, IsEmpty());
}

TEST_F(PasswordProtectionTest, SilentKeyringFallsBackAndTellsOnce) {
    m_keyring.SetFailing(true);
    CPasswordProtection protection = MakeProtection();
    EXPECT_EQ(protection.Protect("1", "Password", "pw"), m_keyFile.StoredFormOf("pw"));
    EXPECT_EQ(protection.Protect("2", "Password", "pw2"), m_keyFile.StoredFormOf("pw2"));
    EXPECT_TRUE(protection.FallbackInUse());
    // The keyring is not asked again once it failed.
    EXPECT_THAT(m_keyring.ProtectCalls(), ElementsAre("1/Password"));
    // This is fatal on failure because the next check indexes the first notice, which would be out
    // of range in an empty list.
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_THAT(m_notices[0], HasSubstr("/home/u/.local/share/pelwick/key"));
    EXPECT_EQ(m_store.Value("Global", "KeyFileNoticeShown"), "1");

    // A later run with the same profile stays quiet.
    CPasswordProtection nextRun = MakeProtection();
    EXPECT_TRUE(nextRun.Protect("1", "Password", "pw").has_value());
    EXPECT_EQ(m_notices.size(), 1u);
}

TEST_F(PasswordProtectionTest, NoticeWithoutListenerIsNotMarkedShown) {
    m_keyring.SetFailing(true);
    CPasswordProtection protection(m_keyring, m_keyFile, m_store, "key", {});
    EXPECT_TRUE(protection.Protect("1", "Password", "pw").has_value());
    // With nobody to receive the notice, the marker stays absent, so a later run that has a
    // listener can still show it.
    EXPECT_EQ(m_store.Value("Global", "KeyFileNoticeShown"), std::nullopt);
}

TEST_F(PasswordProtectionTest, BothFailingGivesNothing) {
    m_keyring.SetFailing(true);
    m_keyFile.SetFailing(true);
    CPasswordProtection protection = MakeProtection();
    EXPECT_EQ(protection.Protect("1", "Password", "pw"), std::nullopt);
    // The flag follows success of the key file, not failure of the keyring, so it stays false
    // here.
    EXPECT_FALSE(protection.FallbackInUse());
    EXPECT_THAT(m_notices, IsEmpty());
}

TEST_F(PasswordProtectionTest, StoredFormsOpenWithTheProtectorOfTheirTag) {
    CPasswordProtection protection = MakeProtection();
    const std::string strFromKeyring = m_keyring.StoredFormOf("one");
    const std::string strFromKeyFile = m_keyFile.StoredFormOf("two");
    EXPECT_TRUE(protection.IsProtected(strFromKeyring));
    EXPECT_TRUE(protection.IsProtected(strFromKeyFile));
    EXPECT_FALSE(protection.IsProtected("plain"));
    EXPECT_EQ(protection.Unprotect(strFromKeyring), "one");
    EXPECT_EQ(protection.Unprotect(strFromKeyFile), "two");
    EXPECT_EQ(protection.Unprotect("plain"), std::nullopt);
    // One call each means that each stored form reached its own protector only, and that "plain"
    // and the IsProtected checks reached neither.
    EXPECT_EQ(m_keyring.UnprotectCount(), 1);
    EXPECT_EQ(m_keyFile.UnprotectCount(), 1);
}

}  // namespace
}  // namespace pelwick::test
