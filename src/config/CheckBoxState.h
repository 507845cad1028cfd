#pragma once

#include <cstdint>

namespace pelwick {

// How a dialog shows a stored flag: the framework fills a check box only
// from 0, 1 or 2 and clears it for anything else; 2, the third state,
// shows as set.
inline bool CheckBoxShowsSet(std::int32_t nValue) { return nValue >= 1 && nValue <= 2; }

}  // namespace pelwick
