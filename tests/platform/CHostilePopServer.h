#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "CLoopbackServer.h"

namespace pelwick {

// A POP3 server on 127.0.0.1 that misbehaves on purpose. Each connection
// plays a script written before it: what to send and how fast, what the
// client must send, when to fall silent or hang up. Serve starts the script
// written so far on the listener's thread for the next connection; Join, or
// the destructor, waits for that thread.
//
//     server.Send("+OK ready\r\n", Pace::ByteByByte).Expect("USER alice").Hangup();
//     server.Serve();
class CHostilePopServer {
public:
    enum class Pace {
        Whole,       // one write
        ByteByByte,  // a write a byte, a moment apart, so that receives see single bytes
        Drip,        // a byte every kDripGapMs: slower than a time-out in all, never per byte
    };

    // Pause between bytes sent one by one.
    static constexpr int kByteGapMs = 1;
    // Pause between dripped bytes: well under the client's receive time-out.
    static constexpr int kDripGapMs = 20;
    // Most lines AnswerEach answers, so that a client that keeps talking
    // cannot keep the thread.
    static constexpr int kMaxAnswers = 50;

    CHostilePopServer() = default;
    ~CHostilePopServer() { Join(); }
    CHostilePopServer(const CHostilePopServer&) = delete;
    CHostilePopServer& operator=(const CHostilePopServer&) = delete;

    unsigned Port() const { return m_listener.Port(); }

    CHostilePopServer& Send(std::string strText, Pace pace = Pace::Whole);
    // Reads the client's next line; another line is kept as a failure.
    CHostilePopServer& Expect(const std::string& strCommand);
    // Answers every further line of the client with the same reply, as a
    // server of another protocol does.
    CHostilePopServer& AnswerEach(std::string strReply);
    // Sends nothing more and waits until the client gives up and closes.
    CHostilePopServer& GoSilent();
    // Ends the connection here: the client finds the peer closed.
    CHostilePopServer& Hangup();

    void Serve();
    void Join() { m_listener.Join(); }

    // Of the connection served last (read after Join): mismatched commands.
    std::vector<std::string> Failures() const;

private:
    enum class Kind { Send, Expect, AnswerEach, GoSilent, Hangup };
    struct Step {
        Kind kind;
        std::string strText;
        Pace pace = Pace::Whole;
    };

    void Play(int nConnection, const std::vector<Step>& steps);
    // False when the client has gone.
    bool PlayStep(int nConnection, const Step& step);
    bool SendPaced(int nConnection, const std::string& strText, Pace pace);
    static bool SendBytes(int nConnection, const char* pData, std::size_t nLength);
    // Waits, bounded, until the client has closed its side.
    static void AwaitClientClose(int nConnection);
    void AddFailure(std::string strFailure);

    CLoopbackServer m_listener;
    std::vector<Step> m_steps;  // the next connection's script
    mutable std::mutex m_guard;
    std::vector<std::string> m_failures;
};

}  // namespace pelwick
