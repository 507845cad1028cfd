#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "../../fuzz/FuzzCheck.h"
#include "CCountingSocketFactory.h"
#include "CHostilePopServer.h"
#include "fakes/CRecordingAgent.h"
#include "fakes/CRecordingPause.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"
#include "platform/posix/CPosixSocketFactory.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Pace = CHostilePopServer::Pace;

// Every wait of the client: short, since many cases wait it out once.
constexpr std::chrono::milliseconds kTimeout = 300ms;
constexpr char kHost[] = "127.0.0.1";
constexpr char kPassword[] = "secret1";
// What a client may read past a limit: the replies before the long one, the
// line and the receive that crossed the limit.
constexpr std::size_t kReadPastLimit = 64 * 1024;

constexpr char kReadFailed[] = "Error during read from host - Receive -1";

int SizeOf(int nMessage) { return 100 + 10 * nMessage; }

std::string FromOf(int nMessage) { return "m" + std::to_string(nMessage) + "@x.test"; }

// Header lines are short: even a byte a receive, each line arrives within
// the line reader's 20 receives.
std::string TopReply(int nMessage) {
    return "+OK " + std::to_string(SizeOf(nMessage)) + " octets\r\nFrom: " + FromOf(nMessage) +
           "\r\nSubject: s" + std::to_string(nMessage) + "\r\n\r\n.\r\n";
}

// Header lines, each under 1 KB, adding up to at least nBytes.
std::string FillerLines(const std::string& strLine, std::size_t nBytes) {
    std::string strFiller;
    strFiller.reserve(nBytes + strLine.size() + 2);
    while (strFiller.size() < nBytes) strFiller += strLine + "\r\n";
    return strFiller;
}

// A session of alice on the hostile server, checked by real sockets with a
// short time-out.
class PopSessionHostileServerTest : public ::testing::Test {
protected:
    PopSessionHostileServerTest() {
        m_session.Configure("alice", kPassword, kHost, static_cast<std::uint16_t>(m_server.Port()),
                            1, "me@here.test", "Me", "smtp.test", 25, "here.test", &m_agent, "",
                            "", "", 0);
    }

    CHostilePopServer& Login(Pace pace = Pace::Whole) {
        return m_server.Send("+OK ready\r\n", pace)
            .Expect("USER alice")
            .Send("+OK\r\n", pace)
            .Expect(std::string("PASS ") + kPassword)
            .Send("+OK\r\n", pace);
    }

    // After the login: a mailbox of nMessages, through the TOP pass and QUIT.
    CHostilePopServer& Mailbox(int nMessages, Pace pace = Pace::Whole) {
        std::string strSizes = "+OK\r\n";
        std::string strIds = "+OK\r\n";
        int nTotal = 0;
        for (int i = 1; i <= nMessages; ++i) {
            strSizes += std::to_string(i) + " " + std::to_string(SizeOf(i)) + "\r\n";
            strIds += std::to_string(i) + " u" + std::to_string(i) + "\r\n";
            nTotal += SizeOf(i);
        }
        m_server.Expect("STAT")
            .Send("+OK " + std::to_string(nMessages) + " " + std::to_string(nTotal) + "\r\n", pace)
            .Expect("CAPA")
            .Send("-ERR\r\n", pace)
            .Expect("LIST")
            .Send(strSizes + ".\r\n", pace)
            .Expect("UIDL")
            .Send(strIds + ".\r\n", pace);
        for (int i = 1; i <= nMessages; ++i) {
            m_server.Expect("TOP " + std::to_string(i) + " 0").Send(TopReply(i), pace);
        }
        return m_server.Expect("QUIT");
    }

    // After the login: two messages without listings, the first with its own
    // TOP reply.
    CHostilePopServer& TwoMessagesFirstReplying(const std::string& strFirstTop) {
        return m_server.Expect("STAT").Send("+OK 2 230\r\n")
            .Expect("CAPA").Send("-ERR\r\n")
            .Expect("LIST").Send("-ERR\r\n")
            .Expect("UIDL").Send("-ERR\r\n")
            .Expect("TOP 1 0").Send(strFirstTop)
            .Expect("TOP 2 0").Send(TopReply(2))
            .Expect("QUIT");
    }

    // One check on a worker thread, to its end.
    void Check() {
        m_server.Serve();
        m_session.StartCheck();
        m_session.WaitForChecks();
        m_server.Join();
    }

    int Retrieve(CMailMessage& message) {
        m_server.Serve();
        const int nResult = m_session.RetrieveMessage(0, &message);
        m_server.Join();
        return nResult;
    }

    std::string FromOfVisible(std::size_t nIndex) const {
        const auto pHeaders = m_session.GetVisibleHeaders();
        return nIndex < pHeaders->size() ? (*pHeaders)[nIndex].m_strFrom : "(none)";
    }

    // Another thread can take the host lock: nothing kept it.
    bool HostLockFree() {
        std::atomic<bool> bFree = false;
        std::thread probe([&] {
            auto& lock = m_hostLocks.GetHostLock(kHost);
            if (!lock.try_lock()) return;
            bFree = true;
            lock.unlock();
        });
        probe.join();
        return bFree;
    }

    // The operation ended with this error shown (any error when empty), in
    // a form safe to show.
    void ExpectErrorShown(const std::string& strExpected) {
        const std::string strError = m_agent.ErrorText();
        if (strExpected.empty()) {
            EXPECT_FALSE(strError.empty()) << "no error shown";
        } else {
            EXPECT_EQ(strError, strExpected);
        }
        EXPECT_TRUE(fuzz::IsDisplaySafe(strError)) << strError;
        EXPECT_THAT(strError, Not(HasSubstr(kPassword)));
    }

    // The conversation went as scripted and the check found every message,
    // the last one's header whole, with no error.
    void ExpectCheckedRight(int nMessages) {
        EXPECT_THAT(m_server.Failures(), IsEmpty());
        EXPECT_EQ(m_session.GetMessageCount(), nMessages);
        EXPECT_EQ(FromOfVisible(static_cast<std::size_t>(nMessages - 1)), FromOf(nMessages));
        EXPECT_EQ(m_agent.ErrorText(), "");
    }

    // The host is free, and a check against a well-behaved server finds its
    // three messages and clears the error.
    void ExpectNextCheckRecovers() {
        EXPECT_TRUE(HostLockFree());
        Login();
        Mailbox(3);
        Check();
        ExpectCheckedRight(3);
    }

    CHostilePopServer m_server;
    CPosixSocketFactory m_posixSockets{kTimeout};
    CCountingSocketFactory m_sockets{m_posixSockets};
    CHostLockMap m_hostLocks;
    CRecordingPause m_pause;
    CRecordingAgent m_agent;
    CPopSession m_session{m_sockets, m_hostLocks, m_pause};
};

// Test names and messages show a case of any table below by its name.
template <typename Case>
    requires requires(const Case& c) { c.pszName; }
void PrintTo(const Case& c, std::ostream* pStream) {
    *pStream << c.pszName;
}

// ---- a login that meets a broken or foreign server ---------------------------

struct CLoginCase {
    const char* pszName;
    void (*pScript)(CHostilePopServer& server);
    const char* pszError;  // empty: any error
};

const CLoginCase kLoginCases[] = {
    {"NeverAnswers", [](CHostilePopServer& s) { s.GoSilent(); },
     "Logon Error - first line from host was null"},
    {"HangsUpInTheGreeting", [](CHostilePopServer& s) { s.Send("+OK rea").Hangup(); },
     "No response to USER command"},
    {"EscapesInARefusal",
     [](CHostilePopServer& s) { s.Send("-ERR \x1b[2J\x1b]0;owned\x07 \xc2\x9b" "31m busy\r\n"); },
     "-ERR ?[2J?]0;owned? ?31m busy"},
    {"SmtpServer",
     [](CHostilePopServer& s) {
         s.Send("220 mx.test ESMTP ready\r\n").AnswerEach("502 5.5.2 Error: command not recognized\r\n");
     },
     ""},
    {"HttpServer",
     [](CHostilePopServer& s) {
         s.Send("HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 24\r\n"
                "Connection: close\r\n\r\n<html>bad request</html>")
             .Hangup();
     },
     ""},
};

class HostileLogin : public PopSessionHostileServerTest,
                     public ::testing::WithParamInterface<CLoginCase> {};

TEST_P(HostileLogin, CheckEndsWithTheErrorShownAndNoCount) {
    GetParam().pScript(m_server);
    Check();
    ExpectErrorShown(GetParam().pszError);
    EXPECT_EQ(m_session.GetMessageCount(), 0);
    ExpectNextCheckRecovers();
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileLogin, ::testing::ValuesIn(kLoginCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// ---- a good conversation delivered oddly -------------------------------------

TEST_F(PopSessionHostileServerTest, RepliesSplitAtEveryByteStillCheckRight) {
    Login(Pace::ByteByByte);
    Mailbox(2, Pace::ByteByByte);
    Check();
    ExpectCheckedRight(2);
    ExpectNextCheckRecovers();
}

TEST_F(PopSessionHostileServerTest, ManyRepliesInOneWriteStillCheckRight) {
    // Everything up to the first header in one write, before any command.
    m_server.Send("+OK ready\r\n+OK\r\n+OK\r\n+OK 2 230\r\n-ERR\r\n+OK\r\n1 110\r\n2 120\r\n.\r\n"
                  "+OK\r\n1 u1\r\n2 u2\r\n.\r\n" + TopReply(1))
        .Expect("USER alice")
        .Expect(std::string("PASS ") + kPassword)
        .Expect("STAT")
        .Expect("CAPA")
        .Expect("LIST")
        .Expect("UIDL")
        .Expect("TOP 1 0")
        .Expect("TOP 2 0")
        .Send(TopReply(2))
        .Expect("QUIT");
    Check();
    ExpectCheckedRight(2);
    EXPECT_EQ(FromOfVisible(0), FromOf(1));
    ExpectNextCheckRecovers();
}

TEST_F(PopSessionHostileServerTest, DrippedLoginLongerThanTheTimeOutStillChecks) {
    // Each byte comes well within the time-out, the login as a whole does not.
    Login(Pace::Drip);
    Mailbox(1);
    Check();
    ExpectCheckedRight(1);
    ExpectNextCheckRecovers();
}

// ---- a retrieval that meets a broken server ----------------------------------

struct CRetrievalCase {
    const char* pszName;
    void (*pScript)(CHostilePopServer& server);  // after the login and "TOP 1 110"
    const char* pszError;
};

const CRetrievalCase kRetrievalCases[] = {
    {"NeverAnswers", [](CHostilePopServer& s) { s.GoSilent(); }, kReadFailed},
    {"HangsUpInTheMessage",
     [](CHostilePopServer& s) { s.Send("+OK 110 octets\r\nFrom: m1@x.test\r\n\r\nfirst half of").Hangup(); },
     "Connection closed before the end of the message - try again"},
    {"DripsThenFallsSilent",
     [](CHostilePopServer& s) {
         s.Send("+OK 110 octets\r\n").Send("From: m1@x.test\r\n\r\nHello\r\n", Pace::Drip).GoSilent();
     },
     kReadFailed},
    {"EscapesInARefusal",
     [](CHostilePopServer& s) { s.Send("-ERR \x1b[2J\x1b]0;owned\x07 \x7fgone\r\n").Expect("QUIT"); },
     "-ERR ?[2J?]0;owned? ?gone"},
};

class HostileRetrieval : public PopSessionHostileServerTest,
                         public ::testing::WithParamInterface<CRetrievalCase> {};

TEST_P(HostileRetrieval, EndsWithTheErrorShownAndNoMessage) {
    Login();
    Mailbox(1);
    Check();
    ASSERT_EQ(m_session.GetMessageCount(), 1);

    Login().Expect("TOP 1 110");
    GetParam().pScript(m_server);
    CMailMessage message;
    EXPECT_EQ(Retrieve(message), 0);
    EXPECT_THAT(m_server.Failures(), IsEmpty());
    ExpectErrorShown(GetParam().pszError);
    ExpectNextCheckRecovers();
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileRetrieval, ::testing::ValuesIn(kRetrievalCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// ---- long lines, long replies and control characters ---------------------------

TEST_F(PopSessionHostileServerTest, LineFarLongerThanTheLineLimitKeepsTheHeaderBounded) {
    constexpr std::size_t kLongestLine =
        (CPopConnection::kMaxReceivesPerLine + 1) * CPopConnection::kReceiveSize;
    const std::string strLong(50 * kLongestLine, 'A');
    Login();
    TwoMessagesFirstReplying("+OK 110 octets\r\nSubject: " + strLong + "\r\nFrom: " + FromOf(1) +
                             "\r\n\r\n.\r\n");
    Check();
    ExpectCheckedRight(2);
    ASSERT_EQ(m_session.GetMessageCount(), 2);
    const CMsgHeader first = m_session.GetVisibleHeaders()->front();
    EXPECT_LE(first.m_strSubject.size(), kLongestLine);
    EXPECT_EQ(first.m_strSubject.find_first_not_of('A'), std::string::npos);
    // The rest of the long line was not taken for other header lines or replies.
    EXPECT_EQ(first.m_strFrom, FromOf(1));
    ExpectNextCheckRecovers();
}

struct CLongReplyCase {
    const char* pszName;
    const char* pszListReply;  // nullptr: LIST is refused
    const char* pszTopStart;   // what the TOP reply starts with
    std::string strFillerLine;
    std::size_t nLimit;
};

const CLongReplyCase kLongReplyCases[] = {
    {"HeaderWithoutEnd", nullptr, "+OK 110 octets\r\n", "X-Filler: " + std::string(900, 'a'),
     CPopSession::kMaxHeaderReplyBytes},
    {"RestOfTopReplyWithoutEnd", nullptr, "+OK 110 octets\r\nFrom: m1@x.test\r\n\r\n",
     std::string(900, 'b'), CPopSession::kMaxHeaderReplyBytes},
    {"ListingWithoutEnd", "+OK\r\n", "", "1 110", CPopSession::kMaxListingBytes},
};

class HostileLongReply : public PopSessionHostileServerTest,
                         public ::testing::WithParamInterface<CLongReplyCase> {};

// Twice its limit, and no end: the client stops reading at the limit and
// ends the connection rather than take in all the server has.
TEST_P(HostileLongReply, IsReadOnlyToItsLimit) {
    const CLongReplyCase& longReply = GetParam();
    const std::string strFiller = FillerLines(longReply.strFillerLine, 2 * longReply.nLimit);
    Login().Expect("STAT").Send("+OK 1 110\r\n").Expect("CAPA").Send("-ERR\r\n").Expect("LIST");
    if (longReply.pszListReply) {
        m_server.Send(longReply.pszListReply + strFiller).GoSilent();
    } else {
        m_server.Send("-ERR\r\n").Expect("UIDL").Send("-ERR\r\n").Expect("TOP 1 0")
            .Send(longReply.pszTopStart + strFiller).GoSilent();
    }
    Check();
    EXPECT_LE(m_sockets.BytesReceived(), longReply.nLimit + kReadPastLimit);
    ExpectNextCheckRecovers();
}

INSTANTIATE_TEST_SUITE_P(Replies, HostileLongReply, ::testing::ValuesIn(kLongReplyCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST_F(PopSessionHostileServerTest, ControlCharactersInHeaderValuesAreKeptWithoutBreakingTheScan) {
    const std::string strSubject("\x1b[31mred\x1b[0m\x07\0\x7f \xc2\x9b" "2J", 20);
    Login();
    TwoMessagesFirstReplying("+OK 110 octets\r\nSubject: " + strSubject + "\r\nFrom: \x1b]0;title\x07 <" +
                             FromOf(1) + ">\r\n\r\n.\r\n");
    Check();
    ExpectCheckedRight(2);
    ASSERT_EQ(m_session.GetMessageCount(), 2);
    // Kept as received, a NUL included; made safe only where shown.
    const CMsgHeader first = m_session.GetVisibleHeaders()->front();
    EXPECT_EQ(first.m_strSubject, strSubject);
    EXPECT_EQ(first.m_strFrom, "\x1b]0;title\x07 <" + FromOf(1) + ">");
    ExpectNextCheckRecovers();
}

}  // namespace
}  // namespace pelwick::test
