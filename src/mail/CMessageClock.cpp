#include "mail/CMessageClock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

namespace pelwick {

namespace {

// The time in nanoseconds, a random number drawn once per run (two runs in
// the same nanosecond differ in it) and a counter (two messages of one run
// in the same nanosecond differ in it).
std::string MakeUniquePart() {
    static const std::uint64_t nRunId = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) | device();
    }();
    static std::atomic<std::uint64_t> nCounter{0};
    const auto nNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%llx.%llx.%llu",
                  static_cast<unsigned long long>(nNanoseconds.count()),
                  static_cast<unsigned long long>(nRunId),
                  static_cast<unsigned long long>(++nCounter));
    return buffer;
}

}  // namespace

CMessageClock::CMessageClock()
    : m_fnNow([] { return std::chrono::system_clock::now(); }), m_fnUniquePart(MakeUniquePart) {}

CMessageClock::CMessageClock(NowFunction fnNow, UniqueFunction fnUniquePart)
    : m_fnNow(std::move(fnNow)), m_fnUniquePart(std::move(fnUniquePart)) {}

}  // namespace pelwick
