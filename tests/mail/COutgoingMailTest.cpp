/*
 * Checks how COutgoingMail turns typed header fields into a sender, recipients and header lines,
 * or refuses them with an error text. The fixture holds a valid message, settings and a clock with
 * fixed results. A test changes the fields it cares about and then calls Make(), which reads them
 * at that moment, so the changes must come first. An empty error text stands for a mail that may
 * go out. The last test does without the fixture and asks the default clock for its unique part.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "mail/COutgoingMail.h"

namespace pelwick {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SmtpOutgoingMailTest : public ::testing::Test {
protected:
    SmtpOutgoingMailTest() {
        m_settings.m_strThisHost = "client.test";
        m_message.m_header.m_strTo = "bob@there.test";
        m_message.m_header.m_strFrom = "<me@here.test>";
        m_message.m_header.m_strSubject = "Lunch";
        m_message.m_strText = "Noon?\r\n";
    }

    COutgoingMail Make() const { return COutgoingMail::Make(m_settings, m_message, m_clock); }

    CSessionSettings m_settings;
    CMailMessage m_message;
    // The fixed time and unique part make the Date and Message-ID lines exact strings: 3 March
    // 2026, 14:05:09 has to come out as "Tue, 03 Mar 2026 14:05:09 +0000".
    CMessageClock m_clock{[] { return std::chrono::sys_days{2026y / 3 / 3} + 14h + 5min + 9s; },
                          [] { return std::string("m1.test"); }};
};

TEST_F(SmtpOutgoingMailTest, RecipientsComeFromToThenCcEachOnce) {
    // The comma inside the quotes belongs to the name and must not split the list. Bob stands in
    // To as a bare address and in Cc in angle brackets, yet he is listed once, at his place in To.
    m_message.m_header.m_strTo = "\"Doe, Jane\" <jane@there.test>, bob@there.test";
    m_message.m_header.m_strCc = "Bob <bob@there.test>, carol@else.test (Carol)";

    const COutgoingMail mail = Make();
    EXPECT_THAT(mail.ErrorText(), IsEmpty());
    EXPECT_THAT(mail.Recipients(), ElementsAre("jane@there.test", "bob@there.test", "carol@else.test"));
}

TEST_F(SmtpOutgoingMailTest, SenderIsTheOneAddressOfFrom) {
    for (const char* pszFrom : {"<me@here.test>", "me@here.test", "Me <me@here.test>",
                                "\"Me, myself\" <me@here.test>"}) {
        SCOPED_TRACE(pszFrom);
        m_message.m_header.m_strFrom = pszFrom;
        const COutgoingMail mail = Make();
        EXPECT_THAT(mail.ErrorText(), IsEmpty());
        EXPECT_EQ(mail.Sender(), "me@here.test");
    }
}

TEST_F(SmtpOutgoingMailTest, MessageThatCannotGoOutAsTypedIsRefused) {
    struct CCase {
        const char* pszTo;
        const char* pszCc;
        const char* pszFrom;
        const char* pszErrorText;
    };
    // The text " , " holds just empty entries, which are skipped, so the complaint is a missing
    // address and not a bad one. A semicolon does not separate addresses, so the whole text is
    // quoted as one entry. In the last row the escape character becomes '?' and the quote stops at
    // 40 characters: "?[31m" takes 5 and 35 digits follow.
    const CCase cases[] = {
        // An empty return address would send mail no one can answer.
        {"bob@there.test", "", "<>", "Message not sent - the From field needs one e-mail address"},
        {"bob@there.test", "", "", "Message not sent - the From field needs one e-mail address"},
        {"bob@there.test", "", "<me@here.test>, <you@here.test>",
         "Message not sent - the From field needs one e-mail address"},
        {"", "", "<me@here.test>", "Message not sent - no address in To or Cc"},
        {" , ", "", "<me@here.test>", "Message not sent - no address in To or Cc"},
        {"bob@there.test; eve@there.test", "", "<me@here.test>",
         "Message not sent - not an e-mail address: 'bob@there.test; eve@there.test'"},
        {"bob@there.test", "Carol", "<me@here.test>", "Message not sent - not an e-mail address: 'Carol'"},
        // What is quoted back is cut short and made safe to show.
        {"\x1b[31m" "0123456789012345678901234567890123456789", "", "<me@here.test>",
         "Message not sent - not an e-mail address: '?[31m01234567890123456789012345678901234'"},
    };
    for (const CCase& refused : cases) {
        SCOPED_TRACE(refused.pszErrorText);
        // The rows share one m_message, so all three fields are set anew; a value left from the
        // row before could decide the outcome.
        m_message.m_header.m_strTo = refused.pszTo;
        m_message.m_header.m_strCc = refused.pszCc;
        m_message.m_header.m_strFrom = refused.pszFrom;
        EXPECT_EQ(Make().ErrorText(), refused.pszErrorText);
    }
}

TEST_F(SmtpOutgoingMailTest, HeaderLinesKeepTheFieldsAsTyped) {
    m_message.m_header.m_strTo = "  Bob  <bob@there.test>,eve@there.test";
    m_message.m_header.m_strCc = "carol@else.test";
    m_message.m_header.m_strFrom = "Me <me@here.test>";

    // The three spaces after "To:" are the one that the header line adds and the two that were
    // typed. Cc comes after From.
    EXPECT_THAT(Make().HeaderLines(),
                ElementsAre("To:   Bob  <bob@there.test>,eve@there.test\r\n", "Subject: Lunch\r\n",
                            "From: Me <me@here.test>\r\n", "Cc: carol@else.test\r\n",
                            "Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n",
                            "Message-ID: <m1.test@client.test>\r\n"));
}

TEST_F(SmtpOutgoingMailTest, NonAsciiAnywhereDeclaresUtf8AndOnlyTheSubjectIsEncoded) {
    // C3 BC is u-umlaut in UTF-8, and the escape ends there because 'r' is no hex digit. The bytes
    // go out raw in the To line, which is why the three MIME lines have to follow. The empty Cc
    // gets no line.
    m_message.m_header.m_strTo = "J\xC3\xBCrgen <juergen@there.test>";

    const COutgoingMail mail = Make();
    EXPECT_THAT(mail.HeaderLines(),
                ElementsAre("To: J\xC3\xBCrgen <juergen@there.test>\r\n", "Subject: Lunch\r\n",
                            "From: <me@here.test>\r\n", "Date: Tue, 03 Mar 2026 14:05:09 +0000\r\n",
                            "Message-ID: <m1.test@client.test>\r\n", "MIME-Version: 1.0\r\n",
                            "Content-Type: text/plain; charset=UTF-8\r\n",
                            "Content-Transfer-Encoding: 8bit\r\n"));
}

TEST_F(SmtpOutgoingMailTest, MessageIdTakesThisHostElseTheSendersDomain) {
    struct CCase {
        const char* pszThisHost;
        const char* pszFrom;
        const char* pszMessageId;
    };
    // A host name that is empty or contains a space cannot be used, so the domain of the From
    // address takes its place. An address literal in brackets is not used as a domain either and
    // gives "localhost".
    const CCase cases[] = {
        {"client.test", "<me@here.test>", "Message-ID: <m1.test@client.test>\r\n"},
        {"", "<me@here.test>", "Message-ID: <m1.test@here.test>\r\n"},
        {"my pc", "<me@here.test>", "Message-ID: <m1.test@here.test>\r\n"},
        {"", "<me@[127.0.0.1]>", "Message-ID: <m1.test@localhost>\r\n"},
    };
    for (const CCase& id : cases) {
        SCOPED_TRACE(id.pszMessageId);
        m_settings.m_strThisHost = id.pszThisHost;
        m_message.m_header.m_strFrom = id.pszFrom;
        const COutgoingMail mail = Make();
        // back() needs at least one header line, so a refused mail ends the test here.
        ASSERT_THAT(mail.ErrorText(), IsEmpty());
        // Message-ID is the last line just because this message is plain ASCII; otherwise the MIME
        // lines would come after it.
        EXPECT_EQ(mail.HeaderLines().back(), id.pszMessageId);
    }
}

TEST(SmtpMessageClockTest, SystemClockGivesADifferentUniquePartEachTime) {
    const CMessageClock clock;
    const std::string strFirst = clock.UniquePart();
    const std::string strSecond = clock.UniquePart();
    EXPECT_NE(strFirst, strSecond);
    // npos means that no character lies outside the set. An empty string would pass this check
    // too, but two empty strings would fail the one above.
    EXPECT_EQ(strFirst.find_first_not_of("0123456789abcdef."), std::string::npos) << strFirst;
}

}  // namespace
}  // namespace pelwick
