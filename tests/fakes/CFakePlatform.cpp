/*
 * Hands the fakes to the program as platform services, prepares mailboxes and their POP3
 * conversations, and collects what went wrong. SeedMailbox writes the settings and ScriptCheck the
 * server's side, both taking the host, port, user and password from the same constants so that
 * they agree. Server notes each mailbox it is asked for, and Faults later walks that list.
 */
#include "fakes/CFakePlatform.h"

#include <algorithm>

#include "config/CProfileLayout.h"

namespace pelwick::test {

std::string CFakePlatform::HostOf(int nMailbox) {
    return "pop" + std::to_string(nMailbox) + ".test";
}

CPlatformServices CFakePlatform::Services() {
    // The services refer to this object's members, so it must outlive their use.
    CPlatformServices services = ServicesWithoutMenus();
    services.pPopupMenu = &m_popupMenu;
    services.pMessageWindows = &m_windows;
    return services;
}

CPlatformServices CFakePlatform::ServicesWithoutMenus() {
    CPlatformServices services{m_sockets, m_pause,   m_store,  m_protector,  m_tray,
                               m_ui,      m_dialogs, m_player, m_availMutex, m_diagnostics};
    services.pWallClock = &m_wallClock;
    return services;
}

void CFakePlatform::SeedMailbox(int nMailbox, const std::string& strName) {
    using L = CProfileLayout;
    const std::string strSection = std::to_string(nMailbox);
    m_store.Seed(strSection, L::kActive, "1");
    m_store.Seed(strSection, L::kMailboxName, strName);
    m_store.Seed(strSection, L::kHost, HostOf(nMailbox));
    m_store.Seed(strSection, L::kPopHostPort, std::to_string(kPort));
    m_store.Seed(strSection, L::kUsername, kUsername);
    m_store.Seed(strSection, L::kPassword, kPassword);
    const auto users = m_store.Value(L::kGlobal, L::kUsers);
    const int nUsers = users ? std::stoi(*users) : 0;
    // The maximum keeps the count from shrinking when mailboxes are seeded out of order: 3 and
    // then 1 leaves it at 3.
    m_store.Seed(L::kGlobal, L::kUsers, std::to_string(std::max(nUsers, nMailbox)));
    // Puts the mailbox on the list Faults reads, even if no script is ever written for it.
    Server(nMailbox);
}

CScriptedServer& CFakePlatform::Server(int nMailbox) {
    // Each number is listed once; a duplicate would make Faults report the same server's failures
    // twice.
    if (std::find(m_mailboxes.begin(), m_mailboxes.end(), nMailbox) == m_mailboxes.end()) {
        m_mailboxes.push_back(nMailbox);
    }
    return m_routing.Server(HostOf(nMailbox));
}

void CFakePlatform::ScriptCheck(int nMailbox, int nCount, bool bScan) {
    CScriptedServer& server = Server(nMailbox);
    server.Accept(HostOf(nMailbox), kPort)
        .Send("+OK ready\r\n")
        .Expect(std::string("USER ") + kUsername + "\r\n")
        .Send("+OK\r\n")
        .Expect(std::string("PASS ") + kPassword + "\r\n")
        .Send("+OK logged in\r\n")
        .Expect("STAT\r\n")
        .Send("+OK " + std::to_string(nCount) + " " + std::to_string(nCount * 1000) + "\r\n");
    // With CAPA, LIST and UIDL all refused, the scan has to go by message number, with one TOP for
    // each from 1 to nCount. An empty mailbox goes from STAT straight to QUIT.
    if (bScan && nCount > 0) {
        server.Expect("CAPA\r\n").Send("-ERR no\r\n");
        server.Expect("LIST\r\n").Send("-ERR no\r\n").Expect("UIDL\r\n").Send("-ERR no\r\n");
        for (int i = 1; i <= nCount; ++i) {
            const std::string strNumber = std::to_string(i);
            server.Expect("TOP " + strNumber + " 0\r\n")
                .Send("+OK 1000 octets\r\nFrom: sender" + strNumber +
                      "@mail.test\r\nSubject: Note " + strNumber + "\r\n\r\n.\r\n");
        }
    }
    server.Expect("QUIT\r\n");
}

void CFakePlatform::ScriptRefusedConnect(int nMailbox) { Server(nMailbox).RefuseConnect(); }

std::vector<std::string> CFakePlatform::Faults() {
    std::vector<std::string> faults = m_ui.Violations();
    const auto add = [&faults](const std::vector<std::string>& more) {
        faults.insert(faults.end(), more.begin(), more.end());
    };
    add(m_tray.Faults());
    add(m_sockets.Failures());
    for (int nMailbox : m_mailboxes) add(m_routing.Server(HostOf(nMailbox)).Failures());
    return faults;
}

}  // namespace pelwick::test
