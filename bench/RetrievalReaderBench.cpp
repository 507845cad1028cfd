#include <benchmark/benchmark.h>

#include "CScannedSession.h"

namespace pelwick::bench {
namespace {

// RetrieveMessage of one message: login, TOP n m, the text to its "." with
// the stuffing undone and the header rules applied.
void RetrieveAMessage(benchmark::State& state) {
    const std::string strMessage = SampleMessage(static_cast<std::size_t>(state.range(0)));
    CScannedSession scanned(strMessage);
    scanned.m_sockets.SetStream(LoginReplies() + "+OK\r\n" + DotStuffed(strMessage) + ".\r\n");
    for (auto _ : state) {
        CMailMessage message;
        if (!scanned.m_session.RetrieveMessage(0, &message) || message.m_strText != strMessage) {
            state.SkipWithError("the message did not come back whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strMessage.size()));
}
BENCHMARK(RetrieveAMessage)->Arg(1024 * 1024)->Arg(20 * 1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelwick::bench
