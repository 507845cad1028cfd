/*
 * Checks CPopSession::ConnectAndLogin(): which failures end the login at once, which are retried,
 * and which text the user sees last. A test scripts the whole dialogue first and then makes one
 * call, which may itself connect up to ten times. The scripted server counts connections and notes
 * departures from the script, the pause records its waits, and the agent keeps the texts. Failures
 * before PASS end the login; a refused PASS is retried if checking is enabled, unless the server
 * asks for a longer wait.
 */
#include "PopSessionFixture.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One attempt that the server refuses at PASS with the line.
void ScriptRefusal(CScriptedServer& server, const std::string& strRefusal) {
    // One refusal takes a whole connection, from greeting to QUIT, because a retry starts again
    // with a new connect. Ten attempts need this script ten times.
    server.Accept("pop.test", 110)
        .Send("+OK ready\r\n")
        .Expect("USER alice\r\n")
        .Send("+OK\r\n")
        .Expect("PASS secret1\r\n")
        .Send(strRefusal + "\r\n")
        .Expect("QUIT\r\n");
}

class PopLoginTest : public PopSessionFixture {
protected:
    PopLoginTest() { Configure(); }

    int LoginOnce() {
        // The connection is kept in the fixture so that a test can still ask for its socket after
        // the login has ended.
        m_pConnection = m_session.MakeConnection();
        return m_session.ConnectAndLogin(*m_pConnection);
    }

    // [AUTH] is not one of the codes that ask to wait, so this refusal is open to retries.
    void RefusedAttempt() { ScriptRefusal(m_server, "-ERR [AUTH] Authentication failed."); }

    std::unique_ptr<CPopConnection> m_pConnection;
};

TEST_F(PopLoginTest, UserAndPassLogIn) {
    Login();
    EXPECT_EQ(LoginOnce(), 1);
    EXPECT_TRUE(m_pConnection->HasSocket());
    EXPECT_THAT(m_agent.Calls(), IsEmpty());
    ExpectWholeScriptPlayed();
}

// An empty line is no error reply, so it passes at PASS. The same empty line after USER ends the
// login with "No response to USER command".
TEST_F(PopLoginTest, EmptyReplyToPassCountsAsLoggedIn) {
    m_server.Accept("pop.test", 110).Send("+OK ready\r\n").Expect("USER alice\r\n")
            .Send("+OK\r\n").Expect("PASS secret1\r\n").Send("\r\n");
    EXPECT_EQ(LoginOnce(), 1);
    ExpectWholeScriptPlayed();
}

TEST_F(PopLoginTest, RefusedPasswordWithCheckingEnabledIsTriedTenTimes) {
    for (int i = 0; i < 10; ++i) RefusedAttempt();
    EXPECT_EQ(LoginOnce(), 0);
    EXPECT_EQ(m_server.Connections(), 10);
    // A pause follows each of the ten refusals, the tenth included, hence ten pauses of 3000 ms
    // and not nine.
    EXPECT_EQ(m_pause.Pauses(), std::vector<int>(10, 3000));
    // The retry text is set after the server's line and replaces it, so the line itself has to be
    // looked for among the recorded calls.
    EXPECT_EQ(m_agent.ErrorText(), "Socket Error - trying again in 3 sec");
    EXPECT_EQ(m_agent.Count("SetErrorText(-ERR [AUTH] Authentication failed.)"), 10);
    EXPECT_FALSE(m_pConnection->HasSocket());
    ExpectWholeScriptPlayed();
}

TEST_F(PopLoginTest, RefusedPasswordThenAcceptedOnTheNextAttempt) {
    RefusedAttempt();
    Login();
    EXPECT_EQ(LoginOnce(), 1);
    EXPECT_EQ(m_pause.Pauses(), std::vector<int>{3000});
    ExpectWholeScriptPlayed();
}

TEST_F(PopLoginTest, RefusedPasswordWithCheckingDisabledFailsAtOnceWithTheServersLine) {
    // With checking disabled there is one attempt and no retry text, so the server's own line is
    // what stays on show.
    m_session.m_bCheckingEnabled = 0;
    RefusedAttempt();
    EXPECT_EQ(LoginOnce(), 0);
    EXPECT_EQ(m_server.Connections(), 1);
    EXPECT_THAT(m_pause.Pauses(), IsEmpty());
    EXPECT_EQ(m_agent.ErrorText(), "-ERR [AUTH] Authentication failed.");
    ExpectWholeScriptPlayed();
}

TEST_F(PopLoginTest, FailedReadOfThePassReplyIsRetriedLikeARefusal) {
    m_session.m_bCheckingEnabled = 0;
    m_server.Accept("pop.test", 110).Send("+OK ready\r\n").Expect("USER alice\r\n")
            .Send("+OK\r\n").Expect("PASS secret1\r\n").FailReceive().Expect("QUIT\r\n");
    // A failed read brings no text, just as the empty reply that counts as logged in. The login
    // has to look at the read status to tell the two apart, and it still sends QUIT.
    EXPECT_EQ(LoginOnce(), 0);
    EXPECT_EQ(m_agent.ErrorText(), "Error during read from host - Receive -1");
    ExpectWholeScriptPlayed();
}

struct LoginFailureCase {
    const char* pszName;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // server passed in.
    void (*script)(CScriptedServer&);
    const char* pszErrorText;
};

// The rows follow the course of a login: socket, connect, greeting, USER. The first two expect no
// QUIT, as no connection was made. When the greeting cannot be read, ReadLine() sets its own error
// text first and the login's text then replaces it.
const LoginFailureCase kLoginFailures[] = {
    {"create fails", [](CScriptedServer& s) { s.FailCreate(kSockEMFILE); },
     "Create Socket Failed (WSAEMFILE)"},
    {"connect refused", [](CScriptedServer& s) { s.RefuseConnect(); }, "Socket Connect Failed"},
    {"empty greeting",
     [](CScriptedServer& s) { s.Accept("pop.test", 110).Send("\r\n").Expect("QUIT\r\n"); },
     "Logon Error - first line from host was null"},
    {"greeting read fails",
     [](CScriptedServer& s) { s.Accept("pop.test", 110).FailReceive().Expect("QUIT\r\n"); },
     "Logon Error - first line from host was null"},
    {"greeting is an error",
     [](CScriptedServer& s) {
         s.Accept("pop.test", 110).Send("-ERR too many connections\r\n").Expect("QUIT\r\n");
     },
     "-ERR too many connections"},
    {"another protocol's banner",
     [](CScriptedServer& s) {
         s.Accept("pop.test", 110).Send("220 mail.test ESMTP ready\r\n").Expect("QUIT\r\n");
     },
     "Logon Error - pop.test is not a POP3 server; check the host name and port"},
    {"no reply to USER",
     [](CScriptedServer& s) {
         s.Accept("pop.test", 110).Send("+OK ready\r\n").Expect("USER alice\r\n").Send("\r\n")
             .Expect("QUIT\r\n");
     },
     "No response to USER command"},
    {"USER refused",
     [](CScriptedServer& s) {
         s.Accept("pop.test", 110).Send("+OK ready\r\n").Expect("USER alice\r\n")
             .Send("-ERR unknown user\r\n").Expect("QUIT\r\n");
     },
     "-ERR unknown user"},
};

TEST_F(PopLoginTest, FailuresBeforePassAreNeverRetried) {
    for (const auto& c : kLoginFailures) {
        SCOPED_TRACE(c.pszName);
        // Server, agent and session are new for each row, so no leftover script or error text
        // reaches the next one. The pause is shared and looked at after the loop, where a wait in
        // one of the rows would show.
        CScriptedServer server;
        CScriptedSocketFactory sockets(server);
        CRecordingAgent agent;
        CPopSession session(sockets, m_hostLocks, m_pause);
        session.Configure("alice", "secret1", "pop.test", 110, 5000, "", "", "", 25, "", &agent,
                          "", "", "", 0);
        c.script(server);
        auto pConnection = session.MakeConnection();
        EXPECT_EQ(session.ConnectAndLogin(*pConnection), 0);
        EXPECT_EQ(agent.ErrorText(), c.pszErrorText);
        EXPECT_FALSE(pConnection->HasSocket());
        EXPECT_THAT(server.Failures(), IsEmpty());
        // A further attempt would show up in Failures(), a step left out in Done().
        EXPECT_TRUE(server.Done()) << server.Remaining();
    }
    EXPECT_THAT(m_pause.Pauses(), IsEmpty());
}

// How many attempts a refusal of PASS gets while checking is enabled.
struct CRefusalCase {
    const char* pszRefusal;
    int nAttempts;
};

// The code has to stand in brackets right after "-ERR"; upper or lower case does not matter and a
// part such as "/600" may follow it. The bare word, a longer word like IN-USED, a missing closing
// bracket and a code in a second pair of brackets do not match.
const CRefusalCase kRefusals[] = {
    // The server said that another attempt within seconds is pointless.
    {"-ERR [IN-USE] Mailbox is locked by another POP3 session.", 1},
    {"-ERR [LOGIN-DELAY] Wait 300 seconds between logins.", 1},
    {"-ERR [in-use] locked", 1},
    {"-ERR [LOGIN-DELAY/600] later", 1},
    // Anything else is no such code and gets the ten attempts.
    {"-ERR mailbox IN-USE", 10},
    {"-ERR [IN-USED] locked", 10},
    {"-ERR [LOGIN-DELAY", 10},
    {"-ERR [SYS/TEMP] [IN-USE] later", 10},
};

TEST_F(PopLoginTest, OnlyARefusalThatAsksToWaitEndsTheRetriesAtOnceShowingTheServersLine) {
    for (const auto& c : kRefusals) {
        SCOPED_TRACE(c.pszRefusal);
        CScriptedServer server;
        CScriptedSocketFactory sockets(server);
        CRecordingAgent agent;
        // This pause recorder belongs to one row, because the number of waits differs between
        // rows.
        CRecordingPause pause;
        CPopSession session(sockets, m_hostLocks, pause);
        session.Configure("alice", "secret1", "pop.test", 110, 5000, "", "", "", 25, "", &agent,
                          "", "", "", 0);
        for (int i = 0; i < c.nAttempts; ++i) ScriptRefusal(server, c.pszRefusal);
        auto pConnection = session.MakeConnection();

        EXPECT_EQ(session.ConnectAndLogin(*pConnection), 0);
        EXPECT_EQ(server.Connections(), c.nAttempts);
        if (c.nAttempts == 1) {
            EXPECT_THAT(pause.Pauses(), IsEmpty());
            // The refusals in these rows are shorter than the 64 characters at which an error
            // reply is cut, so the whole line can be compared.
            EXPECT_EQ(agent.ErrorText(), c.pszRefusal);
        } else {
            EXPECT_EQ(pause.Pauses(), std::vector<int>(10, 3000));
        }
        EXPECT_FALSE(pConnection->HasSocket());
        EXPECT_THAT(server.Failures(), IsEmpty());
        EXPECT_TRUE(server.Done()) << server.Remaining();
    }
}

TEST_F(PopLoginTest, ErrorGreetingIsShownWholeButSafe) {
    m_server.Accept("pop.test", 110).Send("-ERR \x1b[31mred\x1b[0m\r\n").Expect("QUIT\r\n");
    EXPECT_EQ(LoginOnce(), 0);
    // The escape characters turn into '?', while the printable rest of the colour codes stays as
    // text.
    EXPECT_EQ(m_agent.ErrorText(), "-ERR ?[31mred?[0m");
}

}  // namespace
}  // namespace pelwick::test
