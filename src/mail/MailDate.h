#pragma once

#include <chrono>
#include <string>

namespace pelwick {

// The moment as an RFC 5322 date in UTC, "Tue, 03 Mar 2026 14:05:09 +0000".
std::string FormatMailDate(std::chrono::system_clock::time_point now);

}  // namespace pelwick
