#include <benchmark/benchmark.h>

#include "CMemorySocketFactory.h"
#include "CNoPause.h"
#include "SampleMail.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::bench {
namespace {

// What a pipelining server sends for a whole scan of nCount messages.
std::string ScanStream(int nCount) {
    std::string strHeader;
    for (const std::string& strLine : SampleHeaderLines()) strHeader.append(strLine).append("\r\n");
    std::string strSizes = "+OK\r\n";
    std::string strUids = "+OK\r\n";
    std::string strTops;
    for (int i = 1; i <= nCount; ++i) {
        strSizes += std::to_string(i) + " 4000\r\n";
        strUids += std::to_string(i) + " uid-" + std::to_string(i) + "\r\n";
        strTops += "+OK 4000 octets\r\n" + strHeader + "\r\n.\r\n";
    }
    return LoginReplies() + "+OK " + std::to_string(nCount) + " 4000000\r\n" +
           "+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n" + strSizes + ".\r\n" + strUids + ".\r\n" +
           strTops;
}

// The client's side of a pipelined header scan, without the network: the
// listings, the TOP replies, the header rules and the rebuilt list.
void ScanMessages(benchmark::State& state) {
    const int nCount = static_cast<int>(state.range(0));
    CMemorySocketFactory sockets(ScanStream(nCount));
    CHostLockMap hostLocks;
    CNoPause pause;
    CPopSession session(sockets, hostLocks, pause);
    session.Configure("u", "p", "memory", 110, 1, "", "", "", 25, "", nullptr, "", "", "", 0);
    for (auto _ : state) {
        session.RequestRescan();
        session.CheckThreadProc();
        if (session.GetMessageCount() != nCount) {
            state.SkipWithError("the scan did not see every message");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * nCount);
}
BENCHMARK(ScanMessages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelwick::bench
