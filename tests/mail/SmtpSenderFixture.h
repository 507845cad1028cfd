/*
 * Gives the tests of the SMTP sender one ready message, a scripted server and a fixed clock. A
 * test completes m_settings, writes the server's script and then calls Send, which runs the sender
 * over sockets that lead to that script.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fakes/CRecordingAgent.h"
#include "fakes/CScriptedServer.h"
#include "mail/CSmtpSender.h"

namespace pelwick::test {

// me@here.test writes to Bob from the machine client.test, on Tuesday
// 3 March 2026 at 14:05:09 UTC; each test names the server and security.
class SmtpSenderFixture : public ::testing::Test {
protected:
    SmtpSenderFixture() {
        m_settings.m_strThisHost = "client.test";
        m_message.m_header.m_strTo = "Bob <bob@there.test>";
        m_message.m_header.m_strFrom = "<me@here.test>";
        m_message.m_header.m_strSubject = "Lunch";
        m_message.m_strText = "Noon?\r\n";
    }

    int Send() {
        // A new sender for each call, so one Send hands nothing to the next except through the
        // fixture's members.
        CSmtpSender sender(m_sockets, m_agent, m_clock);
        return sender.Send(m_settings, m_message);
    }

    CScriptedServer m_server;
    // Members are built in the order they are declared, so m_server has to stay above this one,
    // which is made from it.
    CScriptedSocketFactory m_sockets{m_server};
    CRecordingAgent m_agent;
    // Both functions return constants, so what is derived from them is the same on every run.
    CMessageClock m_clock{[] {
                              using namespace std::chrono_literals;
                              return std::chrono::sys_days{2026y / 3 / 3} + 14h + 5min + 9s;
                          },
                          [] { return std::string("m1.test"); }};
    CSessionSettings m_settings;
    CMailMessage m_message;
};

}  // namespace pelwick::test
