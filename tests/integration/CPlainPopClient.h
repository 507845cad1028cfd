#pragma once

// A POP3 client of its own, on a bare POSIX socket, that tells the tests what
// the server holds without going through the engine under test.

#include <string>
#include <vector>

namespace pelwick::test {

class CPlainPopClient {
public:
    CPlainPopClient() = default;
    ~CPlainPopClient();
    CPlainPopClient(const CPlainPopClient&) = delete;
    CPlainPopClient& operator=(const CPlainPopClient&) = delete;

    // Connects, reads the greeting and logs in; empty or why it failed
    // (never with the password in it).
    std::string Login(int nPort, const std::string& strUser, const std::string& strPassword);
    // One command and its status line; "" on time-out or close.
    std::string Ask(const std::string& strCommand);
    // The lines of a multi-line reply, without the status line and the
    // final "."; empty when the server refused.
    std::vector<std::string> Lines(const std::string& strCommand);
    // The second word of every line of a listing (LIST, UIDL), in message order.
    std::vector<std::string> Column(const std::string& strCommand);
    // Ends the session; deletions take effect only when this gives true.
    bool Quit();

private:
    std::string ReadLine();
    void Close();

    int m_nFd = -1;
};

}  // namespace pelwick::test
