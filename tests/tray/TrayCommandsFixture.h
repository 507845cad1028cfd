#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CSoundEvents.h"
#include "config/CProfileLayout.h"
#include "fakes/CFakePlatform.h"
#include "mail/CHostLockMap.h"
#include "tray/CMainFrame.h"
#include "tray/TrayCommands.h"

namespace pelwick::test {

// A message on a scripted server.
struct CServerMessage {
    std::string strFrom;
    std::string strSubject;
    int nSize = 0;
    std::string strUid;  // empty: the server knows no UIDL

    std::string Text() const {
        return "From: " + strFrom + "\r\nSubject: " + strSubject + "\r\n\r\nabout " + strSubject +
               "\r\n";
    }
};

inline const CServerMessage kAnn{"ann@a.test", "Lunch", 1740, "uid-ann"};
inline const CServerMessage kBob{"bob@b.test", "Budget", 1260, "uid-bob"};
inline const CServerMessage kCyd{"cyd@c.test", "Cinema", 990, "uid-cyd"};

// The main frame on the fake platform with mailbox 1 "Home", its menus
// answered by the scripted popup menu and its windows recorded.
class TrayCommandsFixture : public ::testing::Test {
protected:
    using L = CProfileLayout;

    TrayCommandsFixture() { m_platform.SeedMailbox(1, "Home"); }

    void TearDown() override {
        m_pFrame.reset();
        EXPECT_THAT(m_platform.Faults(), ::testing::IsEmpty());
    }

    // Starts the frame; the first check of mailbox 1 finds the messages.
    void Start(const std::vector<CServerMessage>& messages) {
        ScriptCheck(messages, true);
        m_pFrame = std::make_unique<CMainFrame>(m_platform.Services(), m_hostLocks, m_soundEvents);
        Frame().OnCreate();
        FinishChecks();
    }

    CScriptedServer& Server(int nMailbox = 1) { return m_platform.Server(nMailbox); }

    CScriptedServer& Login(int nMailbox = 1) {
        return Server(nMailbox)
            .Accept(CFakePlatform::HostOf(nMailbox), CFakePlatform::kPort)
            .Send("+OK ready\r\n")
            .Expect(std::string("USER ") + CFakePlatform::kUsername + "\r\n")
            .Send("+OK\r\n")
            .Expect(std::string("PASS ") + CFakePlatform::kPassword + "\r\n")
            .Send("+OK logged in\r\n");
    }

    // A check; bScan: its count differs from the last scan's, or a rescan
    // was asked for.
    void ScriptCheck(const std::vector<CServerMessage>& messages, bool bScan, int nMailbox = 1) {
        CScriptedServer& server = Login(nMailbox);
        server.Expect("STAT\r\n").Send("+OK " + std::to_string(messages.size()) + " 9999\r\n");
        if (bScan && !messages.empty()) ScriptScan(server, messages);
        server.Expect("QUIT\r\n");
    }

    static void ScriptScan(CScriptedServer& server, const std::vector<CServerMessage>& messages) {
        std::string strList = "+OK\r\n";
        std::string strUids = "+OK\r\n";
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::string strNumber = std::to_string(i + 1);
            strList += strNumber + " " + std::to_string(messages[i].nSize) + "\r\n";
            strUids += strNumber + " " + messages[i].strUid + "\r\n";
        }
        const bool bUids = !messages.front().strUid.empty();
        // The servers here offer no pipelining: one TOP at a time.
        server.Expect("CAPA\r\n").Send("-ERR no\r\n");
        server.Expect("LIST\r\n").Send(strList + ".\r\n").Expect("UIDL\r\n");
        server.Send(bUids ? strUids + ".\r\n" : "-ERR no UIDL\r\n");
        for (std::size_t i = 0; i < messages.size(); ++i) {
            server.Expect("TOP " + std::to_string(i + 1) + " 0\r\n")
                .Send("+OK " + std::to_string(messages[i].nSize) + " octets\r\nFrom: " +
                      messages[i].strFrom + "\r\nSubject: " + messages[i].strSubject +
                      "\r\n\r\n.\r\n");
        }
    }

    // The fetch of message nNumber (from 1) for a read window.
    void ScriptRetrieve(int nNumber, const CServerMessage& message) {
        Login()
            .Expect("TOP " + std::to_string(nNumber) + " " + std::to_string(message.nSize) + "\r\n")
            .Send("+OK\r\n" + message.Text() + ".\r\n")
            .Expect("QUIT\r\n");
    }

    // The deletion of message nNumber; accepted, the check it starts finds
    // the messages left.
    void ScriptDelete(int nNumber, const CServerMessage& message, bool bAccepted,
                      const std::vector<CServerMessage>& left = {}) {
        const std::string strNumber = std::to_string(nNumber);
        CScriptedServer& server = Login();
        server.Expect("LIST " + strNumber + "\r\n")
            .Send("+OK " + strNumber + " " + std::to_string(message.nSize) + "\r\n");
        if (!message.strUid.empty()) {
            server.Expect("UIDL " + strNumber + "\r\n")
                .Send("+OK " + strNumber + " " + message.strUid + "\r\n");
        }
        server.Expect("DELE " + strNumber + "\r\n");
        if (!bAccepted) {
            server.Send("-ERR message is locked\r\n").Expect("QUIT\r\n");
            return;
        }
        server.Send("+OK deleted\r\n").Expect("QUIT\r\n").Send("+OK bye\r\n");
        ScriptCheck(left, true);
    }

    void FinishChecks() {
        for (std::size_t i = 0; i < CMainFrame::kAgentSlots; ++i) {
            if (CMailboxAgent* pAgent = Frame().Agent(i)) pAgent->Session().WaitForChecks();
        }
        m_platform.m_ui.RunPending();
    }

    // A click on mailbox 1's icon whose menu is answered with the command.
    void Choose(TrayClick click, int nCommand) {
        m_platform.m_popupMenu.PickCommand(nCommand);
        m_platform.m_tray.Click(1, click);
    }
    void Open(int nRow) { Choose(TrayClick::Right, kCmdFirstOpen + nRow); }

    // "caption: text" of each message box so far.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        for (const auto& box : m_platform.m_dialogs.Boxes()) {
            boxes.push_back(box.strCaption + ": " + box.strText);
        }
        return boxes;
    }

    void ExpectWholeScriptPlayed(int nMailbox = 1) {
        EXPECT_TRUE(Server(nMailbox).Done()) << Server(nMailbox).Remaining();
    }

    CMainFrame& Frame() { return *m_pFrame; }
    CMailboxAgent& Agent(std::size_t nSlot = 0) { return *Frame().Agent(nSlot); }
    CTrayCommands& Commands(std::size_t nSlot = 0) { return *Frame().Commands(nSlot); }
    const std::vector<CRecordingMessageWindows::CReadWindow>& ReadWindows() const {
        return m_platform.m_windows.ReadWindows();
    }

    CFakePlatform m_platform;
    CHostLockMap m_hostLocks;
    CSoundEvents m_soundEvents{m_platform.m_store, m_platform.m_diagnostics};
    std::unique_ptr<CMainFrame> m_pFrame;
};

}  // namespace pelwick::test
