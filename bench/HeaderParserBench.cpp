#include <benchmark/benchmark.h>

#include "SampleMail.h"
#include "mail/HeaderRules.h"

namespace pelwick::bench {
namespace {

// The header rules over a whole header block, as the scan applies them.
void ApplyHeaderRulesToABlock(benchmark::State& state) {
    const std::vector<std::string> lines = SampleHeaderLines();
    for (auto _ : state) {
        CMsgHeader header;
        for (const std::string& strLine : lines) ApplyHeaderLine(strLine, HeaderPass::Scan, header);
        benchmark::DoNotOptimize(header.m_strSubject.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(ApplyHeaderRulesToABlock);

}  // namespace
}  // namespace pelwick::bench
