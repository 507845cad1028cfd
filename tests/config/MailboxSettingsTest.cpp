/*
 * Exercises loading and saving of a mailbox record and the numbering of mailbox sections, against
 * an in-memory profile and a fake protector. A mailbox lives in a section named by its number,
 * while nUsers in the Global section limits the search for a free number. Saving takes two calls
 * in order: the record goes to its section first, then a note function brings nUsers up to date.
 * The store also logs reads and writes, so tests can check key order and the absence of writes as
 * well as the resulting values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/CProfileLayout.h"
#include "config/MailboxSettings.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class MailboxSettingsTest : public ::testing::Test {
protected:
    // Seeded values do not enter the write log, so a test can prepare a profile and still expect
    // Writes() to be empty.
    void SetUsers(int nUsers) { m_store.Seed("Global", "nUsers", std::to_string(nUsers)); }
    void SetActive(int nNumber, int bActive) {
        m_store.Seed(std::to_string(nNumber), "Active", std::to_string(bActive));
    }
    // The default of -1 keeps an absent nUsers apart from a stored 0.
    int Users() { return m_store.GetProfileInt("Global", "nUsers", -1); }

    // What the settings dialog does on OK.
    void SaveMailbox(const std::string& strSection) {
        MailboxSettings settings;
        settings.m_strUsername = "alice";
        settings.m_strPassword = "secret1";
        settings.m_bActive = 1;
        // A failed ASSERT leaves only this helper, not the test that called it, so the calling
        // test runs on with the mailbox half saved.
        ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, strSection, settings),
                  SaveResult::Saved);
        ASSERT_TRUE(NoteMailboxSaved(m_store, strSection));
    }

    // What the settings dialog does on Delete Mailbox.
    void DeleteMailbox(const std::string& strSection) {
        // Saving writes the whole dialog record, so the section is loaded first; a blank record
        // would overwrite the user name and hosts that a deleted mailbox keeps.
        MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, strSection);
        settings.m_bActive = 0;
        ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, strSection, settings),
                  SaveResult::Saved);
        ASSERT_TRUE(NoteMailboxDeleted(m_store, strSection));
    }

    CMemoryProfileStore m_store;
    CFakePasswordProtector m_protector;
};

TEST_F(MailboxSettingsTest, EmptyProfileGivesDefaultsAndMailboxOne) {
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "1");
    const MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_EQ(settings.m_nPollMinutes, 10u);
    EXPECT_EQ(settings.m_bAutoCheck, 1);
    EXPECT_EQ(settings.m_nPopPort, 0u);
    EXPECT_EQ(settings.m_nSmtpPort, 0u);
    EXPECT_EQ(settings.m_bRepeatChime, 0);
    EXPECT_EQ(settings.m_bBeep, 0);
    EXPECT_EQ(settings.m_bActive, 0);
    EXPECT_EQ(settings.m_bFilterReverse, 0);
    EXPECT_TRUE(settings.m_strUsername.empty() && settings.m_strPassword.empty() &&
                settings.m_strHost.empty() && settings.m_strSmtpHost.empty() &&
                settings.m_strMailboxName.empty() && settings.m_strFilterTo.empty());
    EXPECT_FALSE(settings.m_bPasswordUnreadable);
    // Neither the number search nor the load stores the defaults it hands out, so looking at an
    // empty profile leaves it empty.
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(MailboxSettingsTest, LoadReadsKeysInOrder) {
    LoadMailboxSettings(m_store, m_protector, "4");
    // ElementsAre also fails on an extra or repeated key, so a new setting has to be added here at
    // its place. Active is not among the keys: a loaded record does not carry the stored state,
    // and code that saves it again must set m_bActive itself.
    EXPECT_THAT(m_store.KeysRead("4"),
                ElementsAre("Username", "Password", "PollMinutes", "Host", "RepeatChime",
                            "PopHostPort", "ReturnEmail", "ReturnName", "SMTPHostName",
                            "SMTPHostPort", "ThisHost", "FilterTo", "FilterFrom",
                            "FilterSubject", "FilterReverseFlag", "AutoCheckFlag",
                            "MailboxName", "BeepFlag", "PopSecurity", "SMTPSecurity",
                            "SMTPAuthFlag", "SMTPUsername", "SMTPPassword",
                            "TrustedCertFile"));
}

TEST_F(MailboxSettingsTest, SaveWritesDialogKeysInOrderAndNoFilterKeys) {
    MailboxSettings settings;
    settings.m_strFilterTo = "never written";
    settings.m_bFilterReverse = 1;
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "2", settings), SaveResult::Saved);
    // This order is not the loading order: ThisHost comes before the SMTP host here and after it
    // there. Active is written though loading skips it, and the four filter keys are read by
    // loading but not written.
    EXPECT_THAT(m_store.KeysWritten("2"),
                ElementsAre("Username", "Password", "PollMinutes", "Host", "RepeatChime",
                            "PopHostPort", "ReturnEmail", "ReturnName", "ThisHost",
                            "SMTPHostName", "SMTPHostPort", "Active", "AutoCheckFlag",
                            "MailboxName", "BeepFlag", "PopSecurity", "SMTPSecurity",
                            "SMTPAuthFlag", "SMTPUsername", "SMTPPassword",
                            "TrustedCertFile"));
    EXPECT_EQ(m_store.Value("2", "FilterTo"), std::nullopt);
    EXPECT_EQ(m_store.Value("2", "FilterReverseFlag"), std::nullopt);
}

TEST_F(MailboxSettingsTest, OldProfileWithoutSecurityKeysReadsAsPlainWithoutSignIn) {
    m_store.Seed("1", "Host", "pop.test");
    m_store.Seed("1", "Password", "legacy");
    const MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_EQ(settings.m_nPopSecurity, 0);
    EXPECT_EQ(settings.m_nSmtpSecurity, 0);
    EXPECT_EQ(settings.m_bSmtpAuth, 0);
    EXPECT_EQ(settings.m_strSmtpUsername, "");
    EXPECT_EQ(settings.m_strSmtpPassword, "");
    EXPECT_EQ(settings.m_strTrustedCertFile, "");
}

TEST_F(MailboxSettingsTest, SmtpPasswordIsStoredProtectedAndEmptyMeansThePopOne) {
    MailboxSettings settings;
    settings.m_strPassword = "pop-secret";
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    // An empty SMTP password is stored as empty text and not as a protected form, so it can still
    // be told from a real password.
    EXPECT_EQ(m_store.Value("1", "SMTPPassword"), "");
    settings.m_strSmtpPassword = "smtp-secret";
    settings.m_bSmtpAuth = 1;
    settings.m_nSmtpSecurity = 1;
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "SMTPPassword"), m_protector.StoredFormOf("smtp-secret"));
    const MailboxSettings loaded = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_EQ(loaded.m_strSmtpPassword, "smtp-secret");
    EXPECT_EQ(loaded.m_nSmtpSecurity, 1);
    EXPECT_EQ(loaded.m_bSmtpAuth, 1);
    m_protector.SetFailing(true);
    // Drops the writes of the two successful saves above, so that the check below covers the
    // failed save alone.
    m_store.ClearLog();
    EXPECT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings),
              SaveResult::PasswordNotProtected);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(MailboxSettingsTest, SaveThenLoadGivesTheSameRecord) {
    MailboxSettings saved;
    saved.m_strMailboxName = "Work";
    saved.m_strUsername = "alice";
    // The password mixes a two-byte UTF-8 letter, a space and an equals sign, to show that such
    // characters survive protecting, storing and loading. The second hex escape ends before the s,
    // which is not a hex digit.
    saved.m_strPassword = "p\xc3\xa4ss w=rd";
    saved.m_strHost = "pop.test";
    saved.m_nPopPort = 995;
    saved.m_nPollMinutes = 3;
    saved.m_bAutoCheck = 0;
    saved.m_bRepeatChime = 1;
    saved.m_bBeep = 1;
    saved.m_strReturnName = "Alice A";
    saved.m_strReturnEmail = "alice@test";
    saved.m_strThisHost = "desk.test";
    saved.m_strSmtpHost = "smtp.test";
    saved.m_nSmtpPort = 587;
    saved.m_bActive = 1;
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "3", saved), SaveResult::Saved);
    // The filter keys belong to the filter dialog, which writes them itself.
    m_store.Seed("3", "FilterSubject", "[list]");
    m_store.Seed("3", "FilterReverseFlag", "1");

    const MailboxSettings loaded = LoadMailboxSettings(m_store, m_protector, "3");
    EXPECT_EQ(loaded.m_strMailboxName, "Work");
    EXPECT_EQ(loaded.m_strUsername, "alice");
    EXPECT_EQ(loaded.m_strPassword, saved.m_strPassword);
    EXPECT_EQ(loaded.m_strHost, "pop.test");
    EXPECT_EQ(loaded.m_nPopPort, 995u);
    EXPECT_EQ(loaded.m_nPollMinutes, 3u);
    EXPECT_EQ(loaded.m_bAutoCheck, 0);
    EXPECT_EQ(loaded.m_bRepeatChime, 1);
    EXPECT_EQ(loaded.m_bBeep, 1);
    EXPECT_EQ(loaded.m_strReturnName, "Alice A");
    EXPECT_EQ(loaded.m_strReturnEmail, "alice@test");
    EXPECT_EQ(loaded.m_strThisHost, "desk.test");
    EXPECT_EQ(loaded.m_strSmtpHost, "smtp.test");
    EXPECT_EQ(loaded.m_nSmtpPort, 587u);
    EXPECT_EQ(loaded.m_strFilterSubject, "[list]");
    EXPECT_EQ(loaded.m_bFilterReverse, 1);
    // The active state is asked from the store, because the loaded record does not hold it.
    EXPECT_TRUE(IsMailboxActive(m_store, "3"));
}

TEST_F(MailboxSettingsTest, PasswordIsStoredOnlyInProtectedForm) {
    MailboxSettings settings;
    settings.m_strPassword = "secret1";
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "Password"), m_protector.StoredFormOf("secret1"));
    // The SMTP password is empty in this record, so the protector is asked for the POP password
    // only.
    EXPECT_THAT(m_protector.ProtectCalls(), ElementsAre("1/Password"));
    // Looking through the whole log catches the clear text under any key, not just under Password.
    // It relies on the fake's stored form not containing the original text.
    for (const std::string& strWrite : m_store.Writes()) {
        EXPECT_THAT(strWrite, Not(HasSubstr("secret1")));
    }
}

TEST_F(MailboxSettingsTest, PlainPasswordIsAcceptedAndReplacedAtNextSave) {
    m_store.Seed("1", "Password", "oldplain");
    MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_EQ(settings.m_strPassword, "oldplain");
    // Text without the protector's tag is taken as the password itself, so the protector is not
    // called to open it.
    EXPECT_EQ(m_protector.UnprotectCount(), 0);

    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "Password"), m_protector.StoredFormOf("oldplain"));
    EXPECT_EQ(LoadMailboxSettings(m_store, m_protector, "1").m_strPassword, "oldplain");
}

TEST_F(MailboxSettingsTest, FailedProtectionWritesNothing) {
    m_store.Seed("1", "Password", "oldplain");
    m_protector.SetFailing(true);
    MailboxSettings settings;
    settings.m_strUsername = "alice";
    settings.m_strPassword = "newsecret";
    EXPECT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings),
              SaveResult::PasswordNotProtected);
    // Protection has to succeed before the first key is written. Otherwise the new user name would
    // be stored beside the old password.
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    EXPECT_EQ(m_store.Value("1", "Password"), "oldplain");
}

TEST_F(MailboxSettingsTest, RefusedWriteIsReported) {
    m_store.SetRefuseWrites(true);
    EXPECT_EQ(SaveMailboxSettings(m_store, m_protector, "1", MailboxSettings{}),
              SaveResult::WriteFailed);
    // nUsers is absent here, so noting mailbox 1 has to write it, and the refused write comes back
    // as false.
    EXPECT_FALSE(NoteMailboxSaved(m_store, "1"));
}

// A keyring that is away at load must not cost the stored password when the
// record is saved again without the user typing a new one.
TEST_F(MailboxSettingsTest, UnreadablePasswordIsKeptUntilANewOneIsGiven) {
    const std::string strStored = m_protector.StoredFormOf("secret1");
    m_store.Seed("1", "Password", strStored);
    // The failing state covers opening as well as protecting, which is why the load below cannot
    // read the password.
    m_protector.SetFailing(true);
    MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_TRUE(settings.m_bPasswordUnreadable);
    EXPECT_TRUE(settings.m_strPassword.empty());

    settings.m_strUsername = "bob";
    // This succeeds while the protector still fails: an empty password together with the
    // unreadable flag means there is nothing to protect, and the stored form stays as it was.
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "Password"), strStored);
    EXPECT_EQ(m_store.Value("1", "Username"), "bob");

    m_protector.SetFailing(false);
    // The record still has its unreadable flag set from the load. A password that is not empty
    // takes precedence over the flag and replaces the stored form.
    settings.m_strPassword = "typed anew";
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "Password"), m_protector.StoredFormOf("typed anew"));
}

// One row of the number table: a single key is seeded, or left absent, and the number loaded for
// it is compared.
struct StoredNumberCase {
    const char* pKey;
    const char* pStored;  // nullptr: key absent
    std::uint32_t nExpected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes. The null check is needed because
// streaming a null char pointer is undefined.
void PrintTo(const StoredNumberCase& c, std::ostream* pOut) {
    *pOut << c.pKey << "=" << (c.pStored != nullptr ? c.pStored : "(absent)");
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoredNumberTest : public MailboxSettingsTest,
                         public ::testing::WithParamInterface<StoredNumberCase> {};

TEST_P(StoredNumberTest, ReadsAsExpected) {
    const StoredNumberCase& c = GetParam();
    if (c.pStored != nullptr) {
        m_store.Seed("1", c.pKey, c.pStored);
    }
    const MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    const std::string strKey = c.pKey;
    // Any key other than the first two falls through to the SMTP port, so a row with a new key
    // needs its own branch here.
    const std::uint32_t nRead = strKey == "PollMinutes"   ? settings.m_nPollMinutes
                                : strKey == "PopHostPort" ? settings.m_nPopPort
                                                          : settings.m_nSmtpPort;
    EXPECT_EQ(nRead, c.nExpected);
}

// Ports are kept from 0 to 65535 and read as 0 otherwise: 65535 stays, 65536 gives 0, and -1 gives
// 0 instead of wrapping to a huge unsigned number. The whole text must be numeric, so "25x" gives
// 0 and not 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredNumberTest,
    ::testing::Values(StoredNumberCase{"PollMinutes", nullptr, 10},
                      StoredNumberCase{"PollMinutes", "7", 7},
                      // 0 would poll without pause; below 1 reads as the default.
                      StoredNumberCase{"PollMinutes", "0", 10},
                      StoredNumberCase{"PollMinutes", "-3", 10},
                      StoredNumberCase{"PollMinutes", "often", 10},
                      StoredNumberCase{"PopHostPort", nullptr, 0},
                      StoredNumberCase{"PopHostPort", "110", 110},
                      StoredNumberCase{"PopHostPort", "65535", 65535},
                      StoredNumberCase{"PopHostPort", "65536", 0},
                      StoredNumberCase{"PopHostPort", "-1", 0},
                      StoredNumberCase{"SMTPHostPort", nullptr, 0},
                      StoredNumberCase{"SMTPHostPort", "25x", 0}));

TEST_F(MailboxSettingsTest, FlagsKeepTheStoredValueAndAreWrittenAsZeroOrOne) {
    m_store.Seed("1", "RepeatChime", "5");
    m_store.Seed("1", "AutoCheckFlag", "0");
    MailboxSettings settings = LoadMailboxSettings(m_store, m_protector, "1");
    EXPECT_EQ(settings.m_bRepeatChime, 5);
    EXPECT_EQ(settings.m_bAutoCheck, 0);

    // Loading keeps a flag as stored, and only saving reduces it: 5 and -2 are both written as 1,
    // and 0 stays 0. Code that reads a loaded flag should test for nonzero, not for equality with
    // 1.
    settings.m_bBeep = -2;
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "RepeatChime"), "1");
    EXPECT_EQ(m_store.Value("1", "AutoCheckFlag"), "0");
    EXPECT_EQ(m_store.Value("1", "BeepFlag"), "1");
}

TEST_F(MailboxSettingsTest, NumberAboveTheProfileRangeIsStoredAsTheLargest) {
    MailboxSettings settings;
    // This fits the unsigned 32-bit field but not a signed profile number, whose largest value is
    // 2147483647. Plain conversion would store -294967296, which would read back as the default of
    // 10 minutes.
    settings.m_nPollMinutes = 4000000000u;
    ASSERT_EQ(SaveMailboxSettings(m_store, m_protector, "1", settings), SaveResult::Saved);
    EXPECT_EQ(m_store.Value("1", "PollMinutes"), "2147483647");
}

TEST_F(MailboxSettingsTest, DeletedNumberBelowTheHighestIsReused) {
    for (const char* pSection : {"1", "2", "3"}) SaveMailbox(pSection);
    ASSERT_EQ(Users(), 3);
    // Mailbox 3 is still active above the deleted one, so nUsers must stay 3, or the search range
    // would no longer cover it properly.
    DeleteMailbox("2");
    EXPECT_EQ(Users(), 3);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "2");
    // The deleted section keeps its values.
    EXPECT_EQ(m_store.Value("2", "Username"), "alice");
    EXPECT_EQ(m_store.Value("2", "Active"), "0");
}

TEST_F(MailboxSettingsTest, DeletingTheHighestLowersUsersPastDeletedOnes) {
    SetActive(1, 1);
    SetActive(2, 0);
    SetActive(3, 1);
    SetUsers(3);
    // Lowering goes past inactive numbers: from 3 it skips 2, which is already inactive, and stops
    // at the active 1. Deleting mailbox 1 then leaves no active number, which gives 0.
    DeleteMailbox("3");
    EXPECT_EQ(Users(), 1);
    DeleteMailbox("1");
    EXPECT_EQ(Users(), 0);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "1");
}

TEST_F(MailboxSettingsTest, DeletingTheOnlyMailboxWritesZero) {
    SaveMailbox("1");
    ASSERT_EQ(Users(), 1);
    DeleteMailbox("1");
    EXPECT_EQ(Users(), 0);
    EXPECT_EQ(m_store.Value("Global", "nUsers"), "0");
}

TEST_F(MailboxSettingsTest, SavingAboveUsersRaisesItAndBelowLeavesIt) {
    SetUsers(3);
    SaveMailbox("5");
    EXPECT_EQ(Users(), 5);
    // Clears the write that raised nUsers from 3 to 5. Saving mailbox 2 must then leave the Global
    // section alone, not even writing the same 5 again.
    m_store.ClearLog();
    SaveMailbox("2");
    EXPECT_EQ(Users(), 5);
    EXPECT_THAT(m_store.KeysWritten("Global"), IsEmpty());
}

TEST_F(MailboxSettingsTest, NextFreeNumberProbesOnePastUsers) {
    SetUsers(2);
    SetActive(1, 1);
    SetActive(2, 1);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "3");
    // The search reads only Active from a candidate section, and does so once.
    EXPECT_THAT(m_store.KeysRead("3"), ElementsAre("Active"));
    // nUsers is still 2, so the search covers 1 to 3 and now finds all of them active. It returns
    // the text "error" instead of a number, which a caller must check for before using the result
    // as a section name.
    SetActive(3, 1);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "error");
}

TEST_F(MailboxSettingsTest, NumberingSurvivesHandEditedUsers) {
    // A negative count acts like 0, so the search still tries number 1.
    SetUsers(-4);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "1");
    // Far beyond any real profile: the search stops at the highest number.
    SetUsers(2147483647);
    SetActive(1, 1);
    EXPECT_EQ(NextFreeMailboxNumber(m_store), "2");
}

TEST_F(MailboxSettingsTest, NotesRefuseSectionsThatAreNoMailboxNumber) {
    SetUsers(3);
    // A mailbox section must have exactly one spelling: "03" would be a second name for mailbox 3.
    // The value 10000 lies just above the highest accepted number, 9999.
    for (const char* pSection : {"", "0", "03", "-1", "Global", "2x", "10000"}) {
        EXPECT_FALSE(NoteMailboxSaved(m_store, pSection)) << pSection;
        EXPECT_FALSE(NoteMailboxDeleted(m_store, pSection)) << pSection;
    }
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST(ProfileLayoutTest, MailboxSectionNames) {
    EXPECT_EQ(CProfileLayout::ParseMailboxNumber("1"), 1);
    EXPECT_EQ(CProfileLayout::ParseMailboxNumber("11"), 11);
    EXPECT_EQ(CProfileLayout::ParseMailboxNumber("9999"), 9999);
    // A leading plus sign or space is refused, although library parsers such as strtol accept
    // both, so parsing needs a check of its own.
    EXPECT_EQ(CProfileLayout::ParseMailboxNumber("+1"), std::nullopt);
    EXPECT_EQ(CProfileLayout::ParseMailboxNumber(" 1"), std::nullopt);
    // Section names carry no padding, so a number turned into a name parses back to the same
    // number.
    EXPECT_EQ(CProfileLayout::MailboxSection(10), "10");
}

}  // namespace
}  // namespace pelwick::test
