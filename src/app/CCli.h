#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CCliServices.h"

namespace pelwick {

class CCliMailbox;

// pelwick-cli: checks, lists, shows, deletes and sends from a terminal or a
// script, and sets up mailboxes. Exit codes: 0 done, 1 failed, 2 misused.
class CCli {
public:
    // Mailboxes that run at once, as in the tray.
    static constexpr int kMaxMailboxes = 10;

    explicit CCli(const CCliServices& services) : m_services(services) {}

    int Run(const std::vector<std::string>& args);

private:
    int Check(const std::vector<std::string>& args);
    int List(const std::vector<std::string>& args);
    int Show(const std::vector<std::string>& args);
    int Delete(const std::vector<std::string>& args);
    int Send(const std::vector<std::string>& args);
    int Config(const std::vector<std::string>& args);
    int Usage(const std::string& strProblem);

    // The active mailboxes the tray would start, in mailbox order.
    std::vector<std::string> ActiveMailboxes();
    // The section of an active mailbox named on the command line.
    std::optional<std::string> ActiveMailbox(const std::string& strNumber);
    // A mailbox checked with a scan of its headers; nothing when it failed.
    bool CheckWithScan(CCliMailbox& mailbox);
    // The mailbox named by args[0], scanned, and the list index of the row
    // args[1] names; nothing (with the reason told) when either fails.
    std::unique_ptr<CCliMailbox> ScannedMailbox(const std::vector<std::string>& args, int& nRow);
    // A 1-based row of the message list; nothing when out of range.
    std::optional<int> Row(const std::string& strRow, CCliMailbox& mailbox);
    bool ReadPassword(std::string& strPassword);

    CCliServices m_services;
};

}  // namespace pelwick
