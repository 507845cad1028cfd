#pragma once

// Runs the real pelwick-cli as a child process with a profile of its own in a
// private temporary folder: no shell, a bounded wait, all output captured.

#include <string>
#include <vector>

namespace pelwick::test {

class CCliRunner {
public:
    struct CResult {
        int nExitCode = -1;  // -1 when the program did not exit by itself
        std::string strOut;
        std::string strErr;
    };

    // False when this build has no pelwick-cli to run.
    static bool Available();

    CCliRunner();
    // Removes the folder with the profile and its key file.
    ~CCliRunner();
    CCliRunner(const CCliRunner&) = delete;
    CCliRunner& operator=(const CCliRunner&) = delete;

    // A mailbox of a user of the test servers, both protocols in the clear.
    struct CMailboxSetup {
        std::string strName;
        std::string strUser;
        std::string strPassword;
        int nPopPort = 0;
        int nSmtpPort = 0;
    };

    CResult Run(const std::vector<std::string>& vecArgs, const std::string& strInput = "") const;
    // Mailbox nNumber set up through "config", the password on standard input.
    CResult ConfigureMailbox(int nNumber, const CMailboxSetup& setup) const;
    // Checks mailbox nNumber until it prints strLine or the polls run out
    // (mail takes a moment to arrive); the last check.
    CResult AwaitCheck(int nNumber, const std::string& strLine) const;
    // The profile as it is on disk now; empty when there is none yet.
    std::string ProfileText() const;

private:
    std::vector<std::string> ChildEnvironment() const;

    std::string m_strDir;
};

// What "check" prints for a mailbox that answered.
std::string WaitingLine(const std::string& strName, int nCount);
// A run's exit code and output, for a failure message.
std::string Describe(const CCliRunner::CResult& result);

}  // namespace pelwick::test
