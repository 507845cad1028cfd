/*
 * Maps target names to their entry functions in one constant table, which is both listed and
 * searched. A new target needs a row here to be found by name.
 */
#include "FuzzTargets.h"

namespace pelwick::fuzz {

namespace {

constexpr CFuzzTarget kTargets[] = {
    {"pop_line_reader", &FuzzPopLineReader},
    {"server_text", &FuzzServerText},
    {"header_rules", &FuzzHeaderRules},
    {"pop_check", &FuzzPopCheck},
    {"pop_retrieval", &FuzzPopRetrieval},
    {"smtp_reply", &FuzzSmtpReply},
    {"pwk_reader", &FuzzPwkReader},
    {"bitmap", &FuzzBitmap},
};

}  // namespace

std::span<const CFuzzTarget> FuzzTargets() { return kTargets; }

// Matches the exact name, and the pointer stays valid for the whole program because the table is
// static.
const CFuzzTarget* FindFuzzTarget(std::string_view strName) {
    for (const CFuzzTarget& target : kTargets) {
        if (target.strName == strName) return &target;
    }
    return nullptr;
}

}  // namespace pelwick::fuzz
