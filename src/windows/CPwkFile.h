#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "windows/PwkFormat.h"

namespace pelwick {

// The bytes of a .pwk file on disk.
class CPwkFile {
public:
    // Most bytes read: the six strings at their longest with their lengths.
    // What follows them is the rich text, which is never read back.
    static constexpr std::size_t kMaxReadBytes =
        kPwkStringFields * (kPwkLongestLengthBytes + kPwkMaxStringBytes);
    static constexpr char kCannotOpen[] = "the file cannot be opened";
    static constexpr char kCannotRead[] = "the file cannot be read";
    static constexpr char kCannotWrite[] = "the file cannot be written";

    // The file's first bytes, at most kMaxReadBytes; bCut when it goes on.
    static bool Read(const std::string& strPath, std::string& bytes, bool& bCut,
                     std::string& strError);
    // Written beside the file and moved over it once whole, so that a
    // failed save leaves the old file as it was.
    static bool Write(const std::string& strPath, std::string_view bytes, std::string& strError);

private:
    static bool Fail(std::string& strError, const char* pszError);
};

}  // namespace pelwick
