/*
 * Checks what CPelwickDoc does for read and compose windows apart from files: quoting and reply
 * subjects, filling and collecting the compose bar, sending, deleting and closing. Text tests
 * build a document, run one operation and compare its message. Window tests connect the document
 * to a recording mailbox, a scripted message box and a close handler that counts, then check who
 * was called and whether the window closed. A document takes its mailbox and id through SetAgent,
 * and without them the outcome of sending and deleting differs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/CScriptedUserInterface.h"
#include "windows/CPelwickDoc.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the mailbox behind a window was asked.
class CRecordingActions : public IMessageActions {
public:
    // Delete and send both answer with m_nResult, where 1 stands for success and 0 for refusal, so
    // a test picks the outcome before it acts.
    int DeleteMessageOfDocument(std::uint64_t nDocumentId) override {
        m_calls.push_back("Delete " + std::to_string(nDocumentId));
        return m_nResult;
    }
    int SendMailMessage(CMailMessage message) override {
        m_calls.push_back("Send " + message.m_header.m_strSubject);
        return m_nResult;
    }
    void OnDocumentClosed(std::uint64_t nDocumentId) override {
        m_calls.push_back("Closed " + std::to_string(nDocumentId));
    }

    int m_nResult = 1;
    std::vector<std::string> m_calls;
};

CPelwickDoc DocWithText(const std::string& strText) {
    CMailMessage message;
    message.m_strText = strText;
    return CPelwickDoc(message);
}

TEST(PelwickDocReplyTest, QuotingPrefixesEveryEndedLineAndDropsAnUnendedLast) {
    struct Case {
        const char* pszName;
        std::string strText;
        std::string strPrefix;
        std::string strQuoted;
    };
    // Only CR LF ends a line, so a bare LF stays inside the quoted line and gets no prefix after
    // it. Text behind the last CR LF is dropped: "a\r\nb" becomes "> a\r\n", and "only" leaves
    // nothing.
    const Case cases[] = {
        {"two lines", "a\r\nb\r\n", "> ", "> a\r\n> b\r\n"},
        {"last line unended", "a\r\nb", "> ", "> a\r\n"},
        {"empty", "", "> ", ""},
        {"one empty line", "\r\n", "> ", "> \r\n"},
        {"no line end at all", "only", "> ", ""},
        {"bare LF is no line end", "a\nb\r\n", "> ", "> a\nb\r\n"},
        {"other prefix", "x\r\n\r\ny\r\n", "| ", "| x\r\n| \r\n| y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPelwickDoc document = DocWithText(c.strText);
        document.QuoteText(c.strPrefix);
        EXPECT_EQ(document.GetText(), c.strQuoted);
    }
}

TEST(PelwickDocReplyTest, ReplySubjectGetsReUnlessItBeginsWithReExactly) {
    // The test is for the exact three characters "Re:" at the start. Case matters, so "RE: Hello"
    // gets a second prefix, while "Re:Hello" passes without a space. "Re" lacks the colon and is
    // prefixed too.
    const std::pair<const char*, const char*> cases[] = {
        {"Hello", "Re: Hello"},     {"RE: Hello", "Re: RE: Hello"}, {"", "Re: "},
        {"Re", "Re: Re"},           {"Re: Hello", "Re: Hello"},     {"Re:Hello", "Re:Hello"},
        {"re: Hello", "Re: re: Hello"},
    };
    for (const auto& [pszSubject, pszReply] : cases) {
        CMailMessage message;
        message.m_header.m_strSubject = pszSubject;
        CPelwickDoc document(message);
        document.MakeReplySubject();
        EXPECT_EQ(document.GetSubject(), pszReply) << pszSubject;
    }
}

TEST(PelwickDocReplyTest, AReplyCarriesEveryMemberOfTheAnsweredMessage) {
    CMailMessage answered;
    CMsgHeader& header = answered.m_header;
    header.m_nIndex = 4;
    header.m_strTo = "me@home.test";
    header.m_strFrom = "Ann <ann@a.test>";
    header.m_strCc = "cc@a.test";
    header.m_strSubject = "Lunch";
    header.m_strMimeVersion = "1.0";
    header.m_strDate = "Mon";
    header.m_nSize = 1740;
    header.m_strReturnName = "Me";
    header.m_strReturnEmail = "me@home.test";
    answered.m_strText = "Noon?\r\nunended";
    const CPelwickDoc source(answered);

    // MakeReply works on a copy and changes just the subject and the text. To and From are not
    // swapped here; the compose bar puts the sender into its To field when it opens.
    const CMailMessage reply = source.MakeReply();

    CMailMessage expected = answered;
    expected.m_header.m_strSubject = "Re: Lunch";
    expected.m_strText = "> Noon?\r\n";
    EXPECT_EQ(reply.m_header.m_nIndex, 4);
    EXPECT_EQ(reply.m_header.m_nSize, 1740);
    for (auto pField : {&CMsgHeader::m_strTo, &CMsgHeader::m_strFrom, &CMsgHeader::m_strCc,
                        &CMsgHeader::m_strSubject, &CMsgHeader::m_strMimeVersion,
                        &CMsgHeader::m_strDate, &CMsgHeader::m_strReturnName,
                        &CMsgHeader::m_strReturnEmail}) {
        EXPECT_EQ(reply.m_header.*pField, expected.m_header.*pField);
    }
    EXPECT_EQ(reply.m_strText, expected.m_strText);
    EXPECT_EQ(source.GetText(), answered.m_strText);  // the read window's own text stays
}

TEST(PelwickDocComposeTest, TheBarOpensWithTheSenderTheSubjectAndTheReturnAddress) {
    CMailMessage message;
    message.m_header.m_strFrom = "Ann <ann@a.test>";
    message.m_header.m_strCc = "cc@a.test";
    // The escape character must reach the bar as "?", as it does in menus and titles.
    message.m_header.m_strSubject = "Re: Lunch\x1B[1m";
    message.m_header.m_strReturnEmail = "me@home.test";
    const CComposeFields fields = CPelwickDoc(message).GetComposeFields();
    EXPECT_EQ(fields.m_strTo, "Ann <ann@a.test>");
    EXPECT_EQ(fields.m_strSubject, "Re: Lunch?[1m");
    EXPECT_EQ(fields.m_strCc, "");  // also in a reply to a message with a Cc
    EXPECT_EQ(fields.m_strFrom, "<me@home.test>");
    // An empty return address still gets its angle brackets.
    EXPECT_EQ(CPelwickDoc().GetComposeFields().m_strFrom, "<>");
}

TEST(PelwickDocComposeTest, EveryDisplayLineIsSentEndedByCrLfAndLongOnesAreSplitNotCut) {
    struct Case {
        const char* pszName;
        std::vector<std::string> lines;
        std::string strText;
    };
    // 1000 bytes is the longest line sent whole; the line ends do not count towards it.
    const std::string strA1000(1000, 'a');
    // Line ends that a line brings along are removed before CR LF is added, so none is doubled.
    // 2004 bytes become lines of 1000, 1000 and 4. In the last case the two-byte character would
    // take bytes 1000 and 1001, so the split comes before it, after 999. No lines at all give the
    // same result as one empty line.
    const Case cases[] = {
        {"no line reported", {}, "\r\n"},
        {"one empty line", {""}, "\r\n"},
        {"wrapped paragraph", {"first part ", "second part ", "end"},
         "first part \r\nsecond part \r\nend\r\n"},
        {"lines with their own ends", {"a\r\n", "b\r", "\r\n"}, "a\r\nb\r\n\r\n"},
        {"exactly the longest", {strA1000}, strA1000 + "\r\n"},
        {"longer than the longest", {strA1000 + strA1000 + "tail"},
         strA1000 + "\r\n" + strA1000 + "\r\ntail\r\n"},
        {"split before a character it would cut", {std::string(999, 'a') + "\xC3\xA9z"},
         std::string(999, 'a') + "\r\n\xC3\xA9z\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPelwickDoc document;
        document.CollectFields(c.lines, {});
        EXPECT_EQ(document.GetText(), c.strText);
    }
}

TEST(PelwickDocComposeTest, CollectingTakesTheBarAndKeepsWhatTheBarDoesNotShow) {
    CMailMessage reply;
    reply.m_header.m_nIndex = 2;
    reply.m_header.m_strTo = "old-to";
    reply.m_header.m_strCc = "old-cc";
    reply.m_header.m_strMimeVersion = "1.0";
    reply.m_header.m_strDate = "Mon";
    reply.m_header.m_nSize = 77;
    reply.m_header.m_strReturnEmail = "me@home.test";
    reply.m_header.m_strReturnName = "Me";
    CPelwickDoc document(reply);
    // The bar's values are given in the order To, Subject, Cc, From. The empty Cc replaces
    // "old-cc", because an emptied field means the user wants none; index, date, size and return
    // address are not in the bar and stay.
    document.CollectFields({"hello"}, {"bob@b.test", "Re: x", "", "<me@work.test>"});
    const CMsgHeader& header = document.GetMailMessage().m_header;
    EXPECT_EQ(header.m_strTo, "bob@b.test");
    EXPECT_EQ(header.m_strSubject, "Re: x");
    EXPECT_EQ(header.m_strCc, "");
    EXPECT_EQ(header.m_strFrom, "<me@work.test>");
    EXPECT_EQ(header.m_nIndex, 2);
    EXPECT_EQ(header.m_strMimeVersion, "1.0");
    EXPECT_EQ(header.m_strDate, "Mon");
    EXPECT_EQ(header.m_nSize, 77);
    EXPECT_EQ(header.m_strReturnEmail, "me@home.test");
    EXPECT_EQ(header.m_strReturnName, "Me");
    EXPECT_EQ(document.GetText(), "hello\r\n");
}

// A document with the subject "Hi" whose close requests are counted instead of closing a window.
// No mailbox is attached, so a test that needs one calls SetAgent itself.
class PelwickDocWindowTest : public ::testing::Test {
protected:
    PelwickDocWindowTest() {
        CMailMessage message;
        message.m_header.m_strSubject = "Hi";
        m_document.SetMailMessage(message);
        m_document.SetCloseHandler([this] { ++m_nCloses; });
    }

    CRecordingActions m_actions;
    CScriptedUserInterface m_dialogs;
    CPelwickDoc m_document;
    int m_nCloses = 0;
};

TEST_F(PelwickDocWindowTest, ASentMessageClosesItsWindowWithNoQuestion) {
    m_document.SetAgent(&m_actions);
    m_document.SetModifiedFlag(true);
    EXPECT_TRUE(m_document.Send(m_dialogs));
    EXPECT_THAT(m_actions.m_calls, ElementsAre("Send Hi"));
    EXPECT_EQ(m_nCloses, 1);
    // The modified flag must be cleared on success, since it would otherwise make closing the
    // window ask about saving.
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_THAT(m_dialogs.Boxes(), IsEmpty());
}

TEST_F(PelwickDocWindowTest, AMessageNotSentKeepsItsWindowAsItWas) {
    // With a result of 0 the window stays open, the modified flag stays set and one message box
    // reports the failure, so the user can try again without losing text.
    m_actions.m_nResult = 0;
    m_document.SetAgent(&m_actions);
    m_document.SetModifiedFlag(true);
    EXPECT_FALSE(m_document.Send(m_dialogs));
    EXPECT_EQ(m_nCloses, 0);
    EXPECT_TRUE(m_document.IsModified());
    EXPECT_EQ(m_document.GetSubject(), "Hi");
    // The size is asserted first because the next lines index the first box.
    ASSERT_EQ(m_dialogs.Boxes().size(), 1u);
    EXPECT_EQ(m_dialogs.Boxes()[0].strText, "Message was not sent!");
    EXPECT_EQ(m_dialogs.Boxes()[0].strCaption, "pelwick");
    EXPECT_EQ(m_dialogs.Boxes()[0].buttons, MessageButtons::Ok);

    // Close afterwards asks nothing either.
    m_document.CloseWithoutSaving();
    EXPECT_EQ(m_nCloses, 1);
    EXPECT_FALSE(m_document.IsModified());
}

TEST_F(PelwickDocWindowTest, AWindowWithNowhereToSendSaysItWasNotSent) {
    EXPECT_FALSE(m_document.Send(m_dialogs));
    EXPECT_EQ(m_dialogs.Boxes().size(), 1u);
    // An exchange run elsewhere ends the same way.
    EXPECT_TRUE(m_document.FinishSend(1, m_dialogs));
    EXPECT_EQ(m_nCloses, 1);
}

TEST_F(PelwickDocWindowTest, DeleteAsksTheMailboxOnlyForAWindowItOpenedAndClosesEither) {
    struct Case {
        const char* pszName;
        bool bActions;
        std::uint64_t nId;
        int nResult;
        std::vector<std::string> calls;
    };
    // The mailbox is asked only when there is one and the id is not 0. Otherwise the result is 0,
    // even though the fake would have answered 1. The window closes once in all four cases, a
    // refused deletion included.
    const Case cases[] = {
        {"deleted", true, 7, 1, {"Delete 7"}},
        {"refused", true, 7, 0, {"Delete 7"}},
        {"compose or file: no id", true, 0, 1, {}},
        {"no mailbox at all", false, 7, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CRecordingActions actions;
        actions.m_nResult = c.nResult;
        CPelwickDoc document;
        int nCloses = 0;
        document.SetCloseHandler([&nCloses] { ++nCloses; });
        document.SetAgent(c.bActions ? &actions : nullptr, c.nId);
        EXPECT_EQ(document.DeleteAndClose(), c.calls.empty() ? 0 : c.nResult);
        EXPECT_EQ(actions.m_calls, c.calls);
        EXPECT_EQ(nCloses, 1);
    }
}

TEST_F(PelwickDocWindowTest, AClosedWindowIsForgottenByItsMailboxOnce) {
    m_document.SetAgent(&m_actions, 9);
    // The first call reports id 9 and drops the link to the mailbox. The second therefore reports
    // nothing, and a later delete returns 0 without asking.
    m_document.OnClosed();
    m_document.OnClosed();
    EXPECT_EQ(m_document.DeleteAndClose(), 0);
    EXPECT_THAT(m_actions.m_calls, ElementsAre("Closed 9"));
}

TEST(PelwickDocCaptionTest, FramesShowTheirTitleThenTheDocuments) {
    EXPECT_EQ(CPelwickDoc::Caption(CPelwickDoc::kReadFrameTitle, "a b c"), "Pelwick - a b c");
    // The separator is added even when the document has no title.
    EXPECT_EQ(CPelwickDoc::Caption(CPelwickDoc::kComposeFrameTitle, ""), "New Message - ");
}

}  // namespace
}  // namespace pelwick::test
