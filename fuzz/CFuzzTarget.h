#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelwick::fuzz {

// Runs the code under test on one input; a broken property throws.
using FuzzEntry = void (*)(const std::uint8_t* pData, std::size_t nSize);

// One fuzz target: its name is its folder under fuzz/corpus and
// fuzz/regressions and the suffix of its program, fuzz_<name>.
struct CFuzzTarget {
    std::string_view strName;
    FuzzEntry pEntry;
};

}  // namespace pelwick::fuzz
