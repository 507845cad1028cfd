#pragma once

#include <span>
#include <string_view>

#include "CFuzzTarget.h"

namespace pelwick::fuzz {

// Every target, for the fuzzer programs and the replay test alike.
std::span<const CFuzzTarget> FuzzTargets();
// The target of that name; none when there is no such target.
const CFuzzTarget* FindFuzzTarget(std::string_view strName);

// The entries, one file each.
void FuzzPopLineReader(const std::uint8_t* pData, std::size_t nSize);
void FuzzServerText(const std::uint8_t* pData, std::size_t nSize);
void FuzzHeaderRules(const std::uint8_t* pData, std::size_t nSize);
void FuzzPopCheck(const std::uint8_t* pData, std::size_t nSize);
void FuzzPopRetrieval(const std::uint8_t* pData, std::size_t nSize);
void FuzzSmtpReply(const std::uint8_t* pData, std::size_t nSize);
void FuzzPwkReader(const std::uint8_t* pData, std::size_t nSize);
void FuzzBitmap(const std::uint8_t* pData, std::size_t nSize);

}  // namespace pelwick::fuzz
