/*
 * Measures how fast a configured session tests header records against its filter texts. The
 * records are built before the timed loop, so only the filter calls are measured, and the memory
 * sockets are there just because the session's constructor wants a factory.
 */
#include <benchmark/benchmark.h>

#include "CMemorySocketFactory.h"
#include "CNoPause.h"
#include "mail/CHostLockMap.h"
#include "mail/CPopSession.h"

namespace pelwick::bench {
namespace {

std::vector<CMsgHeader> VariedHeaders(int nCount) {
    std::vector<CMsgHeader> headers(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        CMsgHeader& header = headers[static_cast<std::size_t>(i)];
        // Every seventh record from i = 0 gets the sender that holds "news@", one of the filter
        // texts: 143 of 1000 records.
        header.m_strFrom = (i % 7 == 0 ? "News Desk <news@" : "Person " + std::to_string(i) + " <p@") +
                           std::string("example.org>");
        header.m_strTo = "Alice Smith <alice@example.net>, team@lists.example.org";
        header.m_strSubject = "Re: [announce] release " + std::to_string(i) + " - review the notes";
    }
    return headers;
}

// The filter test of each record, with all three filter texts set.
void FilterARecord(benchmark::State& state) {
    CMemorySocketFactory sockets;
    CHostLockMap hostLocks;
    CNoPause pause;
    CPopSession session(sockets, hostLocks, pause);
    session.Configure("u", "p", "memory", 110, 1, "", "", "", 25, "", nullptr, "nobody@", "news@",
                      "[urgent]", 0);
    const std::vector<CMsgHeader> headers = VariedHeaders(1000);
    for (auto _ : state) {
        int nHidden = 0;
        for (const CMsgHeader& header : headers) nHidden += session.IsFilteredOut(header);
        // The sum has no other reader, so without this the compiler could drop the calls being
        // measured.
        benchmark::DoNotOptimize(nHidden);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * headers.size()));
}
BENCHMARK(FilterARecord);

}  // namespace
}  // namespace pelwick::bench
