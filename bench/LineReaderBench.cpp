#include <benchmark/benchmark.h>

#include <memory>

#include "CMemorySocketFactory.h"
#include "SampleMail.h"
#include "mail/CPopConnection.h"

namespace pelwick::bench {
namespace {

// ReadLine over a whole message held by the socket: 512-byte receives, the
// pending buffer, the cut at each CR LF.
void ReadLineThroughAMessage(benchmark::State& state) {
    const std::string strStream = DotStuffed(SampleMessage(static_cast<std::size_t>(state.range(0))));
    CMemorySocketFactory sockets(strStream);
    const auto pSettings = std::make_shared<const CSessionSettings>();
    std::size_t nLines = 0;
    for (auto _ : state) {
        CPopConnection connection(sockets, pSettings);
        connection.CreateSocket();
        connection.Connect("memory", 110);
        for (CReadResult line = connection.ReadLine(); !connection.IsCutOff(line);
             line = connection.ReadLine()) {
            benchmark::DoNotOptimize(line.strLine.data());
            ++nLines;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * strStream.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(nLines));
}
BENCHMARK(ReadLineThroughAMessage)->Arg(64 * 1024)->Arg(1024 * 1024);

}  // namespace
}  // namespace pelwick::bench
