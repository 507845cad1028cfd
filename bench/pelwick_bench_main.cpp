// Whole-process runs for scripts/bench: one mailbox operation against a real
// server on loopback, done the way the program does it, then the process ends.
//
//   pelwick_bench check|scan|retrieve|send --port N --user U --password P
//                 [--sequential] [--smtp-port N --to ADDRESS --bytes N]
//
// check: login, STAT, QUIT. scan: a check with a header scan of every
// message (--sequential: one TOP at a time). retrieve: a scan, then message 1
// fetched whole. send: a message of --bytes through SMTP.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "CLastErrorAgent.h"
#include "CNoPause.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"
#include "platform/posix/CPosixSocketFactory.h"

namespace pelwick::bench {
namespace {

constexpr const char* kHost = "127.0.0.1";
// Far above any reply time of a loopback server, so a slow run is measured
// instead of failed.
constexpr std::chrono::milliseconds kNetworkTimeout{60000};

struct CBenchOptions {
    std::string strCommand;
    int nPort = 0;
    std::string strUser;
    std::string strPassword;
    bool bSequential = false;
    int nSmtpPort = 0;
    std::string strTo;
    std::size_t nBytes = 1024 * 1024;
};

std::optional<CBenchOptions> ParseOptions(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    CBenchOptions options;
    options.strCommand = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string strName = argv[i];
        if (strName == "--sequential") {
            options.bSequential = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string strValue = argv[++i];
        if (strName == "--port") options.nPort = std::atoi(strValue.c_str());
        else if (strName == "--user") options.strUser = strValue;
        else if (strName == "--password") options.strPassword = strValue;
        else if (strName == "--smtp-port") options.nSmtpPort = std::atoi(strValue.c_str());
        else if (strName == "--to") options.strTo = strValue;
        else if (strName == "--bytes") options.nBytes = std::strtoull(strValue.c_str(), nullptr, 10);
        else return std::nullopt;
    }
    return options;
}

bool Check(CPopSession& session) {
    const auto pConnection = session.MakeConnection();
    if (!session.ConnectAndLogin(*pConnection)) return false;
    std::printf("%ld messages\n", session.QueryCount(*pConnection));
    pConnection->Quit();
    return true;
}

bool Scan(CPopSession& session) {
    if (session.CheckThreadProc() != 0) return false;
    std::printf("%d headers\n", session.GetMessageCount());
    return session.GetMessageCount() > 0;
}

bool Retrieve(CPopSession& session) {
    if (!Scan(session)) return false;
    CMailMessage message;
    if (!session.RetrieveMessage(0, &message)) return false;
    std::printf("%zu bytes\n", message.m_strText.size());
    return true;
}

bool Send(CPopSession& session, const CBenchOptions& options) {
    CMailMessage message;
    message.m_header.m_strTo = options.strTo;
    message.m_header.m_strSubject = "bench";
    message.m_header.m_strFrom.append("<").append(session.GetReturnEmail()).append(">");
    const std::string strLine(74, 's');
    message.m_strText.reserve(options.nBytes + 80);
    while (message.m_strText.size() < options.nBytes) message.m_strText.append(strLine).append("\r\n");
    return session.SendMail(message) == 1;
}

bool Run(CPopSession& session, const CBenchOptions& options) {
    if (options.strCommand == "check") return Check(session);
    if (options.strCommand == "scan") return Scan(session);
    if (options.strCommand == "retrieve") return Retrieve(session);
    if (options.strCommand == "send") return Send(session, options);
    return false;
}

}  // namespace
}  // namespace pelwick::bench

int main(int argc, char** argv) {
    using namespace pelwick;
    const auto options = bench::ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: pelwick_bench check|scan|retrieve|send --port N --user U "
                             "--password P [--sequential] [--smtp-port N --to ADDRESS --bytes N]\n");
        return 2;
    }
    CPosixSocketFactory sockets(bench::kNetworkTimeout);
    CHostLockMap hostLocks;
    bench::CNoPause pause;
    bench::CLastErrorAgent agent;
    CPopSession session(sockets, hostLocks, pause);
    session.Configure(options->strUser, options->strPassword, bench::kHost,
                      static_cast<std::uint16_t>(options->nPort), 1,
                      options->strUser + "@example.test", "Bench", bench::kHost,
                      static_cast<std::uint32_t>(options->nSmtpPort), "localhost", &agent, "", "",
                      "", 0);
    session.m_bCheckingEnabled = 0;  // a refused login ends the run at once
    session.SetPipelining(!options->bSequential);
    const bool bDone = bench::Run(session, *options);
    if (!agent.LastError().empty()) std::fprintf(stderr, "%s\n", agent.LastError().c_str());
    return bDone ? 0 : 1;
}
