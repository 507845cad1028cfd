/*
 * Checks the mailbox settings dialog's logic: a form is given a section, Open turns its stored
 * values into controls, and OnOk or OnDelete writes them back. Tests change the returned controls
 * as a user would and then look at the form's outcome, the message boxes and the recorded writes.
 * The form keeps state between calls, such as the last security choice, the fields taken over by
 * OnAutoCheck and the refused field, so the order of calls matters. Stored passwords stay out of
 * the controls, and nUsers in the Global section follows the highest active mailbox.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/CMailboxSettingsForm.h"
#include "config/SettingsMessages.h"
#include "fakes/CFakePasswordProtector.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Form = CMailboxSettingsForm;
using Seeds = std::vector<std::pair<const char*, const char*>>;

class MailboxSettingsFormTest : public ::testing::Test {
protected:
    // Seeds are stored before Open because it reads the section at once. Values seeded directly in
    // the store earlier are seen as well.
    CMailboxSettingsControls Open(const std::string& strSection, const Seeds& seeds = {}) {
        for (const auto& [pKey, pValue] : seeds) m_store.Seed(strSection, pKey, pValue);
        m_form.SetMailboxSection(strSection);
        return m_form.Open();
    }
    // The entries OK asks for, typed in.
    static CMailboxSettingsControls Filled(CMailboxSettingsControls controls) {
        // Ports, security choices and flags stay as Open returned them. The edited mark belongs to
        // the typed password: without it an OK treats the password as untouched.
        controls.m_strMailboxName = "Work";
        controls.m_strUsername = "alice";
        controls.m_strPassword = "secret1";
        controls.m_bPasswordEdited = true;
        controls.m_strHost = "pop.test";
        return controls;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_ui.Boxes()) texts.push_back(box.strText);
        return texts;
    }
    std::optional<std::string> Stored(const std::string& strSection, const char* pKey) const {
        return m_store.Value(strSection, pKey);
    }
    // Searches the recorded writes, so a clear password that was written and later replaced would
    // still be found.
    void ExpectNoWriteHolds(const std::string& strClear) const {
        for (const std::string& strWrite : m_store.Writes()) {
            EXPECT_THAT(strWrite, Not(HasSubstr(strClear)));
        }
    }

    CMemoryProfileStore m_store;
    CFakePasswordProtector m_protector;
    CScriptedUserInterface m_ui;
    // Declared last because it is built on the three members above, which must be initialised
    // first.
    Form m_form{m_store, m_protector, m_ui};
};

TEST_F(MailboxSettingsFormTest, OpeningReadsTheSectionInOrderWritesNothingAndIsShort) {
    Open("4");
    // ElementsAre fixes the whole list and its order, so a new setting read by Open needs its
    // place here.
    EXPECT_THAT(
        m_store.KeysRead("4"),
        ElementsAre("Username", "Password", "PollMinutes", "Host", "RepeatChime", "PopHostPort",
                    "ReturnEmail", "ReturnName", "ThisHost", "SMTPHostName", "SMTPHostPort",
                    "AutoCheckFlag", "MailboxName", "BeepFlag", "PopSecurity", "SMTPSecurity",
                    "SMTPAuthFlag", "SMTPUsername", "SMTPPassword", "TrustedCertFile"));
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    EXPECT_THAT(m_ui.Boxes(), IsEmpty());
    EXPECT_FALSE(m_form.IsAdvancedShown());
    EXPECT_STREQ(m_form.ToggleText(), "&Advanced >>>");
}

TEST_F(MailboxSettingsFormTest, ToggleSwitchesBetweenShortAndFullForm) {
    Open("1");
    // The button's text names the form that the next click brings up, so it changes along with the
    // state.
    m_form.OnToggle();
    EXPECT_TRUE(m_form.IsAdvancedShown());
    EXPECT_STREQ(m_form.ToggleText(), "&Standard <<<");
    m_form.OnToggle();
    EXPECT_FALSE(m_form.IsAdvancedShown());
    EXPECT_STREQ(m_form.ToggleText(), "&Advanced >>>");
}

// One profile section and what the dialog shows for it. Security 0 is plain, 1 upgrades a plain
// connection and 2 uses TLS from the start. The usual ports are 110, 110 and 995 for POP3 and 25,
// 587 and 465 for SMTP.
struct OpeningCase {
    const char* pName;
    Seeds seeds;
    const char* pPopPort;
    const char* pSmtpPort;
    const char* pSmtpHost;
    int nPopSecurity;
    int nSmtpSecurity;
    bool bSmtpAuth;
    const char* pPollMinutes;
    bool bAutoCheck;
};

// Deriving from the fixture gives each case its own empty store and its own form.
class OpeningDefaultsTest : public MailboxSettingsFormTest,
                            public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningDefaultsTest, ControlsShowTheStoredValuesWithTheDefaults) {
    const OpeningCase& c = GetParam();
    const CMailboxSettingsControls shown = Open("1", c.seeds);
    EXPECT_EQ(shown.m_strPopPort, c.pPopPort);
    EXPECT_EQ(shown.m_strSmtpPort, c.pSmtpPort);
    EXPECT_EQ(shown.m_strSmtpHost, c.pSmtpHost);
    EXPECT_EQ(shown.m_nPopSecurity, c.nPopSecurity);
    EXPECT_EQ(shown.m_nSmtpSecurity, c.nSmtpSecurity);
    EXPECT_EQ(shown.m_bSmtpAuth, c.bSmtpAuth);
    EXPECT_EQ(shown.m_strPollMinutes, c.pPollMinutes);
    EXPECT_EQ(shown.m_bAutoCheck, c.bAutoCheck);
    // The checking controls are enabled exactly when the automatic check is ticked.
    EXPECT_EQ(Form::CheckingControlsEnabled(shown), c.bAutoCheck);
}

// A stored Host or Username marks a section as an existing mailbox, which opens plain; a filter
// alone does not, so that section still gets the offers for a new one. A missing port follows the
// security choice: PopSecurity 2 without a port shows 995. An unknown choice 7 falls back to 0 and
// port 70000 to 110. The last argument names the cases, and such names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningDefaultsTest,
    ::testing::Values(
        // A mailbox set up anew is offered the secure choices.
        OpeningCase{"EmptySection", {}, "995", "587", "", 2, 1, true, "10", true},
        OpeningCase{"SectionWithOnlyAFilter",
                    {{"FilterTo", "x"}},
                    "995",
                    "587",
                    "",
                    2,
                    1,
                    true,
                    "10",
                    true},
        // One set up before the security settings keeps working as it did.
        OpeningCase{"OldSectionWithoutPorts",
                    {{"Host", "pop.test"}},
                    "110",
                    "25",
                    "pop.test",
                    0,
                    0,
                    false,
                    "10",
                    true},
        OpeningCase{"OldSectionWithOnlyAUser",
                    {{"Username", "alice"}},
                    "110",
                    "25",
                    "",
                    0,
                    0,
                    false,
                    "10",
                    true},
        OpeningCase{"StoredValuesKept",
                    {{"Host", "pop.test"},
                     {"PopHostPort", "1110"},
                     {"SMTPHostName", "smtp.test"},
                     {"SMTPHostPort", "2525"},
                     {"PollMinutes", "3"},
                     {"AutoCheckFlag", "0"}},
                    "1110",
                    "2525",
                    "smtp.test",
                    0,
                    0,
                    false,
                    "3",
                    false},
        OpeningCase{"StlsAndSmtpTlsWithoutPorts",
                    {{"Host", "pop.test"}, {"PopSecurity", "1"}, {"SMTPSecurity", "2"}},
                    "110",
                    "465",
                    "pop.test",
                    1,
                    2,
                    false,
                    "10",
                    true},
        OpeningCase{"TlsAndStartTlsWithoutPorts",
                    {{"Host", "pop.test"},
                     {"PopSecurity", "2"},
                     {"SMTPSecurity", "1"},
                     {"SMTPAuthFlag", "1"}},
                    "995",
                    "587",
                    "pop.test",
                    2,
                    1,
                    true,
                    "10",
                    true},
        OpeningCase{"UnknownSecurityAndUnusablePortShownAsTheAgentRunsThem",
                    {{"Host", "pop.test"}, {"PopSecurity", "7"}, {"PopHostPort", "70000"}},
                    "110",
                    "25",
                    "pop.test",
                    0,
                    0,
                    false,
                    "10",
                    true},
        OpeningCase{"StoredZeroMinutesShown",
                    {{"Host", "h"}, {"PollMinutes", "0"}},
                    "110",
                    "25",
                    "h",
                    0,
                    0,
                    false,
                    "0",
                    true}),
    [](const auto& info) { return std::string(info.param.pName); });

// The stored text, whether the box is shown ticked, and the text that an OK writes back.
struct FlagCase {
    const char* pStored;
    bool bShown;
    const char* pSaved;
};

class FlagDisplayTest : public MailboxSettingsFormTest,
                        public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagDisplayTest, FlagOutsideZeroToTwoIsShownClearedAndSavedAsZero) {
    const FlagCase& c = GetParam();
    // The same text goes into all four flags, so one case covers them together.
    const char* const keys[] = {"AutoCheckFlag", "RepeatChime", "BeepFlag", "SMTPAuthFlag"};
    Seeds seeds = {{"Host", "pop.test"}};
    for (const char* pKey : keys) seeds.emplace_back(pKey, c.pStored);
    const CMailboxSettingsControls shown = Open("1", seeds);
    EXPECT_EQ(shown.m_bAutoCheck, c.bShown);
    EXPECT_EQ(shown.m_bRepeatChime, c.bShown);
    EXPECT_EQ(shown.m_bBeep, c.bShown);
    EXPECT_EQ(shown.m_bSmtpAuth, c.bShown);
    // Filled leaves the flags alone, so this is a round trip of what was shown: a stored 2 appears
    // ticked and comes back as 1, a stored 3 appears cleared and comes back as 0.
    ASSERT_EQ(m_form.OnOk(Filled(shown)), FormOutcome::Close);
    for (const char* pKey : keys) EXPECT_EQ(Stored("1", pKey), c.pSaved) << pKey;
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagDisplayTest,
                         ::testing::Values(FlagCase{"-1", false, "0"}, FlagCase{"0", false, "0"},
                                           FlagCase{"1", true, "1"}, FlagCase{"2", true, "1"},
                                           FlagCase{"3", false, "0"}));

// fnChange is a plain function pointer, so the lambdas given for it cannot capture anything.
// refused stays empty when an entry is missing or zero and names the field when its number cannot
// be used.
struct RefusalCase {
    const char* pName;
    bool bFilled;
    void (*fnChange)(CMailboxSettingsControls&);
    const char* pMessage;
    std::optional<MailboxSettingsField> refused;
};

class OkRefusalTest : public MailboxSettingsFormTest,
                      public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(OkRefusalTest, RefusesWithItsTextKeepsTheDialogOpenAndWritesNothing) {
    const RefusalCase& c = GetParam();
    CMailboxSettingsControls controls = Open("1");
    // Without this step the name, user, password and host stay empty, as in a new mailbox.
    if (c.bFilled) controls = Filled(controls);
    c.fnChange(controls);
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    // Exactly one box: the first refusal ends the OK, even when several entries are missing.
    EXPECT_THAT(BoxTexts(), ElementsAre(c.pMessage));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].strCaption, "pelwick");
    EXPECT_EQ(m_ui.Boxes()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(m_form.RefusedField(), c.refused);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

using F = MailboxSettingsField;
// With everything empty the user name is asked for first, and once it is there the password. Zero
// minutes is a readable number and so gets the text about minutes. 4294967296 is one more than 32
// bits can hold and is no number here, whereas 65536 is read and then refused as a port.
INSTANTIATE_TEST_SUITE_P(
    Cases, OkRefusalTest,
    ::testing::Values(
        RefusalCase{"EverythingEmpty", false, [](auto&) {}, Form::kNeedUsername, std::nullopt},
        RefusalCase{"OnlyUsername", false, [](auto& c) { c.m_strUsername = "alice"; },
                    Form::kNeedPassword, std::nullopt},
        RefusalCase{"NoHost", true, [](auto& c) { c.m_strHost.clear(); }, Form::kNeedHost,
                    std::nullopt},
        RefusalCase{"ZeroMinutes", true, [](auto& c) { c.m_strPollMinutes = "0"; },
                    Form::kNeedMinutes, std::nullopt},
        RefusalCase{"EmptyMinutes", true, [](auto& c) { c.m_strPollMinutes.clear(); },
                    Form::kNotANumber, F::PollMinutes},
        // The numbers are read before any entry is looked at.
        RefusalCase{"EmptyMinutesBeforeMissingUsername", false,
                    [](auto& c) { c.m_strPollMinutes.clear(); }, Form::kNotANumber, F::PollMinutes},
        RefusalCase{"BlankMinutes", true, [](auto& c) { c.m_strPollMinutes = " \t "; },
                    Form::kNotANumber, F::PollMinutes},
        RefusalCase{"MinutesBeyond32Bits", true, [](auto& c) { c.m_strPollMinutes = "4294967296"; },
                    Form::kNotANumber, F::PollMinutes},
        RefusalCase{"LettersInPopPort", true, [](auto& c) { c.m_strPopPort = "11o"; },
                    Form::kNotANumber, F::PopPort},
        RefusalCase{"SignedSmtpPort", true, [](auto& c) { c.m_strSmtpPort = "-25"; },
                    Form::kNotANumber, F::SmtpPort},
        RefusalCase{"PlusSignedSmtpPort", true, [](auto& c) { c.m_strSmtpPort = "+25"; },
                    Form::kNotANumber, F::SmtpPort},
        RefusalCase{"TwoNumbersInPort", true, [](auto& c) { c.m_strPopPort = "1 10"; },
                    Form::kNotANumber, F::PopPort},
        RefusalCase{"PortBeyondTheLastPort", true, [](auto& c) { c.m_strSmtpPort = "65536"; },
                    Form::kPortOutOfRange, F::SmtpPort}),
    [](const auto& info) { return std::string(info.param.pName); });

TEST_F(MailboxSettingsFormTest, RefusedAdvancedFieldBringsUpTheFullForm) {
    CMailboxSettingsControls controls = Filled(Open("1"));
    controls.m_strPopPort = "abc";
    // The port belongs to the advanced part, hidden at this point; without the switch the user
    // could not see the field the message is about.
    ASSERT_FALSE(m_form.IsAdvancedShown());
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    EXPECT_TRUE(m_form.IsAdvancedShown());
}

TEST_F(MailboxSettingsFormTest, NumbersMayHaveBlanksAndTabsAroundThem) {
    CMailboxSettingsControls controls = Filled(Open("1"));
    controls.m_strPollMinutes = " \t15 ";
    // The leading zero does not make it octal: the number is read as decimal and stored as 110.
    controls.m_strPopPort = "0110\t";
    // The highest port accepted; one more is refused, as the refusal cases show.
    controls.m_strSmtpPort = "65535";
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "PollMinutes"), "15");
    EXPECT_EQ(Stored("1", "PopHostPort"), "110");
    EXPECT_EQ(Stored("1", "SMTPHostPort"), "65535");
}

TEST_F(MailboxSettingsFormTest, EmptyNameIsOfferedAndTakenOnOk) {
    CMailboxSettingsControls controls = Filled(Open("2"));
    controls.m_strMailboxName.clear();
    // The name is made from the section number, so section 2 gives Pelwick2. The fake user
    // interface confirms unless told otherwise, so the OK goes through.
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    const auto& box = m_ui.Boxes()[0];
    EXPECT_EQ(box.strText, "Since you didn't name the mailbox, it will be named Pelwick2");
    EXPECT_EQ(box.strCaption, "Automatic Mailbox Naming");
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_EQ(Stored("2", "MailboxName"), "Pelwick2");
}

TEST_F(MailboxSettingsFormTest, NamingCancelledKeepsTheDialogOpenAndWritesNothing) {
    CMailboxSettingsControls controls = Filled(Open("2"));
    controls.m_strMailboxName.clear();
    // Cancelling the naming question cancels the whole OK, before the first write.
    m_ui.SetMessageAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

TEST_F(MailboxSettingsFormTest, NameOfBlanksIsKeptAsTypedWithoutAQuestion) {
    CMailboxSettingsControls controls = Filled(Open("1"));
    // Only an empty text counts as missing. Blanks are a name and a user name of their own and are
    // stored untrimmed.
    controls.m_strMailboxName = "  ";
    controls.m_strUsername = " ";
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_THAT(m_ui.Boxes(), IsEmpty());
    EXPECT_EQ(Stored("1", "MailboxName"), "  ");
    EXPECT_EQ(Stored("1", "Username"), " ");
}

// The two security choices and the ports that a typed 0 turns into.
struct SaveDefaultsCase {
    const char* pName;
    int nPopSecurity;
    int nSmtpSecurity;
    const char* pPopPort;
    const char* pSmtpPort;
};

class SaveDefaultsTest : public MailboxSettingsFormTest,
                         public ::testing::WithParamInterface<SaveDefaultsCase> {};

TEST_P(SaveDefaultsTest, PortZeroAndEmptySmtpServerGetTheirDefaultsOnOk) {
    const SaveDefaultsCase& c = GetParam();
    // The profile holds old.test while pop.test is typed, so the expected SMTP server below proves
    // that the default comes from the typed host.
    CMailboxSettingsControls controls = Filled(Open("1", {{"Host", "old.test"}}));
    controls.m_nPopSecurity = c.nPopSecurity;
    controls.m_nSmtpSecurity = c.nSmtpSecurity;
    // A port of 0 is no error: it asks for the usual port of the chosen security.
    controls.m_strPopPort = "0";
    controls.m_strSmtpPort = "0";
    controls.m_strSmtpHost.clear();
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "PopHostPort"), c.pPopPort);
    EXPECT_EQ(Stored("1", "SMTPHostPort"), c.pSmtpPort);
    EXPECT_EQ(Stored("1", "SMTPHostName"), "pop.test");
    EXPECT_EQ(Stored("1", "Active"), "1");
    EXPECT_TRUE(m_form.IsMailboxActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveDefaultsTest,
                         ::testing::Values(SaveDefaultsCase{"Plain", 0, 0, "110", "25"},
                                           SaveDefaultsCase{"Upgrades", 1, 1, "110", "587"},
                                           SaveDefaultsCase{"Tls", 2, 2, "995", "465"}),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST_F(MailboxSettingsFormTest, OldSectionConfirmedUnchangedStoresPort110AndStaysPlain) {
    // The section has no ports and no security values. The controls go back exactly as shown,
    // which is what a user does who opens the dialog and confirms.
    const CMailboxSettingsControls shown = Open("1", {{"Host", "pop.test"},
                                                      {"Username", "alice"},
                                                      {"Password", "oldplain"},
                                                      {"MailboxName", "Home"}});
    ASSERT_EQ(m_form.OnOk(shown), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "PopHostPort"), "110");
    EXPECT_EQ(Stored("1", "SMTPHostPort"), "25");
    // The security values were absent before and are now written out as 0, so later openings find
    // a stored choice.
    EXPECT_EQ(Stored("1", "PopSecurity"), "0");
    EXPECT_EQ(Stored("1", "SMTPSecurity"), "0");
    EXPECT_EQ(Stored("1", "SMTPAuthFlag"), "0");
}

TEST_F(MailboxSettingsFormTest, NewMailboxIsSavedWithTheSecureChoices) {
    // Filled changes neither ports nor security, so what is stored is what Open offered for an
    // empty section.
    ASSERT_EQ(m_form.OnOk(Filled(Open("1"))), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "PopSecurity"), "2");
    EXPECT_EQ(Stored("1", "PopHostPort"), "995");
    EXPECT_EQ(Stored("1", "SMTPSecurity"), "1");
    EXPECT_EQ(Stored("1", "SMTPHostPort"), "587");
    EXPECT_EQ(Stored("1", "SMTPAuthFlag"), "1");
}

// bPop picks the POP3 or the SMTP pair. The stored security is the old choice and nChosen the new
// one; the ports are the field's text before and after.
struct FollowCase {
    bool bPop;
    const char* pStoredSecurity;
    int nChosen;
    const char* pPortBefore;
    const char* pPortAfter;
};

class SecurityPortTest : public MailboxSettingsFormTest,
                         public ::testing::WithParamInterface<FollowCase> {};

TEST_P(SecurityPortTest, PortAtTheOldChoicesPortFollowsTheNewChoice) {
    const FollowCase& c = GetParam();
    // Open tells the form the old choice. The controls then carry the new choice with the old port
    // text, as they do at the moment the user picks another entry.
    CMailboxSettingsControls controls =
        Open("1", {{"Host", "h"}, {c.bPop ? "PopSecurity" : "SMTPSecurity", c.pStoredSecurity}});
    (c.bPop ? controls.m_nPopSecurity : controls.m_nSmtpSecurity) = c.nChosen;
    (c.bPop ? controls.m_strPopPort : controls.m_strSmtpPort) = c.pPortBefore;
    EXPECT_EQ(
        c.bPop ? m_form.OnPopSecurityChanged(controls) : m_form.OnSmtpSecurityChanged(controls),
        c.pPortAfter);
}

// 995 belongs to choice 2, so picking 1 turns it into 110, and a port of 0 follows as well. 1995
// and 2525 belong to no old choice and are kept as the user's own, and so is text that is no
// number. Choices 0 and 1 of POP3 share port 110, so nothing changes between them.
INSTANTIATE_TEST_SUITE_P(Cases, SecurityPortTest,
                         ::testing::Values(FollowCase{true, "2", 1, "995", "110"},
                                           FollowCase{true, "0", 2, "110", "995"},
                                           FollowCase{true, "1", 2, "0", "995"},
                                           FollowCase{true, "2", 0, "1995", "1995"},
                                           FollowCase{true, "0", 1, "110", "110"},
                                           FollowCase{true, "2", 1, "x", "x"},
                                           FollowCase{false, "1", 2, "587", "465"},
                                           FollowCase{false, "1", 0, "587", "25"},
                                           FollowCase{false, "0", 1, "2525", "2525"}));

TEST_F(MailboxSettingsFormTest, SecurityPortFollowsEachChangeInTurn) {
    CMailboxSettingsControls controls = Open("1");
    controls.m_nPopSecurity = 1;
    controls.m_strPopPort = m_form.OnPopSecurityChanged(controls);
    EXPECT_EQ(controls.m_strPopPort, "110");
    // The form must now compare with choice 1, the last one made. Measured against choice 2 from
    // the opening, 110 would look like the user's own port and would stay.
    controls.m_nPopSecurity = 2;
    EXPECT_EQ(m_form.OnPopSecurityChanged(controls), "995");
}

TEST_F(MailboxSettingsFormTest, StoredPasswordNeverReachesTheControlsAndIsKeptWhenUntouched) {
    const std::string strStored = m_protector.StoredFormOf("s3cret");
    m_store.Seed("1", "Password", strStored);
    const CMailboxSettingsControls shown =
        Open("1", {{"Host", "pop.test"}, {"Username", "alice"}, {"MailboxName", "Home"}});
    // The controls stay empty and only the placeholder tells that a password exists. As nothing
    // was edited, the OK keeps the stored form.
    EXPECT_EQ(shown.m_strPassword, "");
    EXPECT_STREQ(m_form.PasswordPlaceholder(shown), "(stored)");
    ASSERT_EQ(m_form.OnOk(shown), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "Password"), strStored);
    ExpectNoWriteHolds("s3cret");
}

TEST_F(MailboxSettingsFormTest, PlainStoredPasswordIsReplacedByTheProtectedForm) {
    const CMailboxSettingsControls shown = Open("1", {{"Host", "pop.test"},
                                                      {"Username", "alice"},
                                                      {"Password", "oldplain"},
                                                      {"MailboxName", "H"}});
    EXPECT_EQ(shown.m_strPassword, "");
    ASSERT_EQ(m_form.OnOk(shown), FormOutcome::Close);
    // The user typed nothing, yet the OK replaces the clear text: a password found unprotected is
    // stored again in protected form.
    EXPECT_EQ(Stored("1", "Password"), m_protector.StoredFormOf("oldplain"));
    ExpectNoWriteHolds("oldplain");
}

TEST_F(MailboxSettingsFormTest, TypedPasswordIsStoredOnlyInProtectedForm) {
    m_store.Seed("1", "Password", m_protector.StoredFormOf("old"));
    CMailboxSettingsControls controls = Filled(Open("1"));
    controls.m_strPassword = "n3w-pass";
    // Once the user has edited the password, the placeholder for the stored one is gone.
    EXPECT_STREQ(m_form.PasswordPlaceholder(controls), "");
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "Password"), m_protector.StoredFormOf("n3w-pass"));
    ExpectNoWriteHolds("n3w-pass");
}

TEST_F(MailboxSettingsFormTest, StoredPasswordClearedByTheUserIsRefused) {
    m_store.Seed("1", "Password", m_protector.StoredFormOf("s3cret"));
    CMailboxSettingsControls controls = Filled(Open("1"));
    // Filled has set the edited mark, so an empty text now means cleared, not untouched, and the
    // stored password must not be used in its place.
    controls.m_strPassword.clear();
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    EXPECT_THAT(BoxTexts(), ElementsAre(Form::kNeedPassword));
}

// With the keyring away the stored password cannot be opened; confirming
// the dialog must not cost it.
TEST_F(MailboxSettingsFormTest, UnreadableStoredPasswordIsKeptThroughOk) {
    const std::string strStored = m_protector.StoredFormOf("s3cret");
    m_store.Seed("1", "Password", strStored);
    // The protector fails from before Open on, so neither opening nor saving can read the stored
    // form.
    m_protector.SetFailing(true);
    CMailboxSettingsControls controls = Filled(Open("1"));
    // Takes back what Filled typed: empty and not edited is the state of an untouched password.
    controls.m_strPassword.clear();
    controls.m_bPasswordEdited = false;
    EXPECT_STREQ(m_form.PasswordPlaceholder(controls), "(stored)");
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "Password"), strStored);
}

TEST_F(MailboxSettingsFormTest, UnprotectablePasswordWritesNothingAndSaysWhatToDo) {
    // With the count at 0, any early raise of nUsers would show up among the writes.
    m_store.Seed("Global", "nUsers", "0");
    const CMailboxSettingsControls controls = Filled(Open("1"));
    // Set after Open, so it is the protection of the typed password that fails. It has to happen
    // before the first write, or a half-saved mailbox would remain.
    m_protector.SetFailing(true);
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].strText, kPasswordNotProtected);
    EXPECT_THAT(m_ui.Boxes()[0].strText, HasSubstr("keyring"));
    EXPECT_EQ(m_ui.Boxes()[0].icon, MessageIcon::Exclamation);

    // The same controls are confirmed again and now pass, so the failed attempt left nothing
    // behind in the form that blocks a retry.
    m_protector.SetFailing(false);
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "Password"), m_protector.StoredFormOf("secret1"));
    EXPECT_EQ(Stored("Global", "nUsers"), "1");
}

TEST_F(MailboxSettingsFormTest, RefusedWritesAreReportedAndKeepTheDialogOpen) {
    m_store.Seed("1", "Active", "1");
    const CMailboxSettingsControls controls = Filled(Open("1"));
    m_store.SetRefuseWrites(true);
    EXPECT_EQ(m_form.OnOk(controls), FormOutcome::StayOpen);
    // The question is confirmed, the write is refused, and so the second and third box both come
    // from this call.
    EXPECT_EQ(m_form.OnDelete(), FormOutcome::StayOpen);
    EXPECT_THAT(BoxTexts(),
                ElementsAre(kSettingsNotWritten, Form::kDeleteQuestion, kSettingsNotWritten));
    // The deletion was not stored, so the form must go on treating the mailbox as active.
    EXPECT_TRUE(m_form.IsMailboxActive());
}

// A profile that refuses one key of the mailbox sections, as a save that
// failed part-way leaves it.
class CRefusingKeyStore : public CMemoryProfileStore {
public:
    explicit CRefusingKeyStore(std::string strKey) : m_strKey(std::move(strKey)) {}
    // Only integer writes are intercepted; texts go straight to the base class. A refused write is
    // not passed on, so the old value stays.
    bool WriteProfileInt(const std::string& strSection, const std::string& strKey,
                         int nValue) override {
        return strKey != m_strKey &&
               CMemoryProfileStore::WriteProfileInt(strSection, strKey, nValue);
    }

private:
    std::string m_strKey;
};

// nUsers must cover every mailbox that may be active, or the mailbox is
// never started and the numbering runs out.
TEST(MailboxSettingsFormPartialSaveTest, NUsersStillCoversAMailboxAPartSaveMayHaveActivated) {
    // BeepFlag is refused in the middle of the save, when the mailbox is already marked active.
    CRefusingKeyStore store("BeepFlag");
    CFakePasswordProtector protector;
    CScriptedUserInterface ui;
    store.Seed("Global", "nUsers", "1");
    Form form(store, protector, ui);
    form.SetMailboxSection("2");
    CMailboxSettingsControls controls = form.Open();
    controls.m_strMailboxName = "Two";
    controls.m_strUsername = "u";
    controls.m_strPassword = "p";
    controls.m_bPasswordEdited = true;
    controls.m_strHost = "h";
    EXPECT_EQ(form.OnOk(controls), FormOutcome::StayOpen);
    // The OK failed, but mailbox 2 is active in the profile, so nUsers has to be 2 as well; at 1
    // it would not be covered.
    EXPECT_EQ(store.Value("2", "Active"), "1");
    EXPECT_EQ(store.Value("Global", "nUsers"), "2");
    EXPECT_EQ(ui.Boxes().back().strText, kSettingsNotWritten);
}

TEST(MailboxSettingsFormPartialSaveTest, DeletionThatDidNotClearActiveLeavesNUsers) {
    // Here it is the clearing of Active that fails. Lowering nUsers to 1 would leave mailbox 2
    // active but outside the count.
    CRefusingKeyStore store("Active");
    CFakePasswordProtector protector;
    CScriptedUserInterface ui;
    store.Seed("Global", "nUsers", "2");
    store.Seed("1", "Active", "1");
    store.Seed("2", "Active", "1");
    Form form(store, protector, ui);
    form.SetMailboxSection("2");
    form.Open();
    EXPECT_EQ(form.OnDelete(), FormOutcome::StayOpen);
    EXPECT_EQ(store.Value("2", "Active"), "1");
    EXPECT_EQ(store.Value("Global", "nUsers"), "2");
    EXPECT_EQ(ui.Boxes().back().strText, kSettingsNotWritten);
}

TEST_F(MailboxSettingsFormTest, SmtpPasswordStoredIsKeptUntilTheUserClearsIt) {
    const std::string strStored = m_protector.StoredFormOf("smtp-pw");
    m_store.Seed("1", "SMTPPassword", strStored);
    CMailboxSettingsControls controls = Filled(Open("1"));
    EXPECT_EQ(controls.m_strSmtpPassword, "");
    EXPECT_STREQ(m_form.SmtpPasswordPlaceholder(controls), "(stored)");
    // Filled does not touch the SMTP password, so it counts as unedited and the stored form is
    // kept.
    ASSERT_EQ(m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "SMTPPassword"), strStored);
    ExpectNoWriteHolds("smtp-pw");

    // A second form on the same profile stands for opening the dialog again after the save.
    Form again(m_store, m_protector, m_ui);
    again.SetMailboxSection("1");
    controls = Filled(again.Open());
    // Edited and still empty means cleared. Unlike the POP3 password this is allowed: an empty
    // value is stored, and the placeholder says which password is used instead.
    controls.m_bSmtpPasswordEdited = true;
    EXPECT_STREQ(again.SmtpPasswordPlaceholder(controls), "(the POP3 password)");
    ASSERT_EQ(again.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("1", "SMTPPassword"), "");
}

TEST_F(MailboxSettingsFormTest, AutoCheckClickTakesTheControlsAndSetsTheEnabling) {
    CMailboxSettingsControls controls = Open("1", {{"AutoCheckFlag", "0"}, {"Host", "h"}});
    EXPECT_FALSE(Form::CheckingControlsEnabled(controls));
    controls.m_bAutoCheck = true;
    controls.m_strUsername = "typed";
    // The click takes over the other controls too, as the user name below shows, and the result
    // says whether the checking controls are enabled.
    EXPECT_TRUE(m_form.OnAutoCheck(controls));
    EXPECT_EQ(m_form.Fields().m_bAutoCheck, 1);
    EXPECT_EQ(m_form.Fields().m_strUsername, "typed");
    controls.m_bAutoCheck = false;
    EXPECT_FALSE(m_form.OnAutoCheck(controls));
    EXPECT_EQ(m_form.Fields().m_bAutoCheck, 0);
    EXPECT_THAT(m_ui.Boxes(), IsEmpty());
}

TEST_F(MailboxSettingsFormTest, AutoCheckClickWithABadNumberSaysSoAndTakesNothing) {
    CMailboxSettingsControls controls = Open("1", {{"Host", "h"}});
    controls.m_bAutoCheck = false;
    controls.m_strUsername = "typed";
    // The unreadable number stops the takeover as a whole: the user name and the unticked box are
    // both left out, and the fields keep their values from Open.
    controls.m_strPollMinutes = "ten";
    EXPECT_FALSE(m_form.OnAutoCheck(controls));
    EXPECT_THAT(BoxTexts(), ElementsAre(Form::kNotANumber));
    EXPECT_EQ(m_form.RefusedField(), MailboxSettingsField::PollMinutes);
    EXPECT_EQ(m_form.Fields().m_strUsername, "");
    // No flag was stored, so this 1 is the opening default.
    EXPECT_EQ(m_form.Fields().m_bAutoCheck, 1);
}

TEST_F(MailboxSettingsFormTest, DeleteAsksFirstAndCancelChangesNothing) {
    Open("1", {{"Active", "1"}});
    // The question comes before any write, so cancelling leaves the profile as it was.
    m_ui.SetMessageAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(m_form.OnDelete(), FormOutcome::StayOpen);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    const auto& box = m_ui.Boxes()[0];
    EXPECT_EQ(box.strText, "Are you sure you want to delete this mailbox?");
    EXPECT_EQ(box.strCaption, "Check delete");
    EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(box.icon, MessageIcon::Question);
    EXPECT_THAT(m_store.Writes(), IsEmpty());
}

// Delete saves the fields as the last click on "Check Mailbox
// Automatically" left them, with the opening defaults.
TEST_F(MailboxSettingsFormTest, DeleteSavesTheFieldsAsTheyStand) {
    m_store.Seed("1", "Password", m_protector.StoredFormOf("s3cret"));
    CMailboxSettingsControls controls =
        Open("1", {{"Active", "1"}, {"Host", "pop.test"}, {"Username", "old"}});
    controls.m_strUsername = "clicked";
    // This click is the last time the form sees the controls, because OnDelete takes none. What is
    // typed afterwards stays unknown to it.
    m_form.OnAutoCheck(controls);
    controls.m_strUsername = "typed later";
    controls.m_strHost = "typed.later";
    ASSERT_EQ(m_form.OnDelete(), FormOutcome::Close);
    EXPECT_FALSE(m_form.IsMailboxActive());
    EXPECT_EQ(Stored("1", "Active"), "0");
    // The user name is the one at the click, and the host below is the one from the opening, since
    // it was changed only after the click.
    EXPECT_EQ(Stored("1", "Username"), "clicked");
    EXPECT_EQ(Stored("1", "Host"), "pop.test");
    // The section had no ports and no SMTP server, so these are the defaults of a plain mailbox.
    EXPECT_EQ(Stored("1", "PopHostPort"), "110");
    EXPECT_EQ(Stored("1", "SMTPHostPort"), "25");
    EXPECT_EQ(Stored("1", "SMTPHostName"), "pop.test");
    EXPECT_EQ(Stored("1", "Password"), m_protector.StoredFormOf("s3cret"));
}

// active lists the mailboxes marked active beforehand and nUsers the stored count. Then mailbox
// nMailbox is saved or deleted, and pUsersAfter is the count expected.
struct NumberingCase {
    const char* pName;
    std::vector<int> active;
    int nUsers;
    bool bDelete;
    int nMailbox;
    const char* pUsersAfter;
};

class NumberingTest : public MailboxSettingsFormTest,
                      public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(NumberingTest, OkAndDeleteKeepNUsersAtTheHighestActiveMailbox) {
    const NumberingCase& c = GetParam();
    // Seeded before Open, so that the form finds the other mailboxes and, where listed, its own
    // active mark.
    for (int nActive : c.active) m_store.Seed(std::to_string(nActive), "Active", "1");
    m_store.Seed("Global", "nUsers", std::to_string(c.nUsers));
    const std::string strSection = std::to_string(c.nMailbox);
    const CMailboxSettingsControls controls = Filled(Open(strSection));
    // Only the chosen branch runs, and the filled controls play no part in a deletion.
    ASSERT_EQ(c.bDelete ? m_form.OnDelete() : m_form.OnOk(controls), FormOutcome::Close);
    EXPECT_EQ(Stored("Global", "nUsers"), c.pUsersAfter);
    EXPECT_EQ(Stored(strSection, "Active"), c.bDelete ? "0" : "1");
}

// Saving never lowers the count: 2 of 3 leaves 3, while 5 raises it to 5 although 4 does not
// exist. Deleting 2 of 3 leaves 3, because a higher mailbox is still active. Deleting 3 when just
// 1 and 3 exist goes past the gap down to 1, and deleting the last mailbox gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberingTest,
    ::testing::Values(NumberingCase{"FirstMailbox", {}, 0, false, 1, "1"},
                      NumberingCase{"SaveBelowNUsers", {1, 2, 3}, 3, false, 2, "3"},
                      NumberingCase{"SaveAboveNUsers", {1, 2, 3}, 3, false, 5, "5"},
                      NumberingCase{"DeleteBelowHighest", {1, 2, 3}, 3, true, 2, "3"},
                      NumberingCase{"DeleteHighestOverAGap", {1, 3}, 3, true, 3, "1"},
                      NumberingCase{"DeleteHighest", {1, 2, 3}, 3, true, 3, "2"},
                      NumberingCase{"DeleteTheOnlyOne", {1}, 1, true, 1, "0"}),
    [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
}  // namespace pelwick::test
