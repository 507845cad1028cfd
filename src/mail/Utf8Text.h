#pragma once

#include <cstddef>
#include <string_view>

namespace pelwick {

// Where to cut text for a piece of at most nMaxBytes: the whole text when
// it fits, else the longest length that does not end inside a UTF-8
// sequence. Text that is no UTF-8 at all (a run of continuation bytes) is
// cut at nMaxBytes, so the result is never 0 for text that is not empty.
std::size_t Utf8CutLength(std::string_view strText, std::size_t nMaxBytes);

}  // namespace pelwick
