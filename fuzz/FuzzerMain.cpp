// libFuzzer's entry point for the target named at build time by
// PELWICK_FUZZ_TARGET. Not part of the replay test, which calls the entries
// directly.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "FuzzTargets.h"

namespace {

pelwick::fuzz::FuzzEntry Entry() {
    static const pelwick::fuzz::CFuzzTarget* pTarget =
        pelwick::fuzz::FindFuzzTarget(PELWICK_FUZZ_TARGET);
    if (!pTarget) {
        std::fprintf(stderr, "no fuzz target named %s\n", PELWICK_FUZZ_TARGET);
        std::abort();
    }
    return pTarget->pEntry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    // Whatever escapes, a broken property or the engine's own exception, is a
    // crash to keep.
    try {
        Entry()(pData, nSize);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::abort();
    }
    return 0;
}
