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

    CResult Run(const std::vector<std::string>& vecArgs, const std::string& strInput = "") const;
    // The profile as it is on disk now; empty when there is none yet.
    std::string ProfileText() const;

private:
    std::vector<std::string> ChildEnvironment() const;

    std::string m_strDir;
};

}  // namespace pelwick::test
