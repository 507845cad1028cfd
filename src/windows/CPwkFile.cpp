/*
 * Reads the front of a file into memory, and replaces a file by writing a second one and renaming
 * it. Both ways report failure as false with a short reason set by Fail. The filesystem calls take
 * an error_code, so their failures come back as values and not as exceptions.
 */
#include "windows/CPwkFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace pelwick {

namespace {

// The name of the file being written until it is whole.
constexpr char kPartSuffix[] = ".part";

}  // namespace

bool CPwkFile::Read(const std::string& strPath, std::string& bytes, bool& bCut,
                    std::string& strError) {
    std::error_code error;
    const std::uintmax_t nSize = std::filesystem::file_size(strPath, error);
    std::ifstream file(strPath, std::ios::binary);
    // nSize means nothing when error is set, so this test comes before its first use.
    if (error || !file) return Fail(strError, kCannotOpen);
    bCut = nSize > kMaxReadBytes;
    bytes.assign(static_cast<std::size_t>(bCut ? kMaxReadBytes : nSize), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that became shorter after it was measured fails here and does not pass with zero
    // bytes at its end.
    if (static_cast<std::size_t>(file.gcount()) != bytes.size()) return Fail(strError, kCannotRead);
    return true;
}

bool CPwkFile::Write(const std::string& strPath, std::string_view bytes, std::string& strError) {
    const std::string strPart = strPath + kPartSuffix;
    {
        std::ofstream file(strPart, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk shows in the stream's state only
        // after this. A failed open is caught by the same test.
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(strPart, ignored);
            return Fail(strError, kCannotWrite);
        }
    }
    std::error_code error;
    // The part file lies in the target's own directory, and the rename replaces a file already
    // there.
    std::filesystem::rename(strPart, strPath, error);
    if (error) {
        std::filesystem::remove(strPart, error);
        return Fail(strError, kCannotWrite);
    }
    return true;
}

bool CPwkFile::Fail(std::string& strError, const char* pszError) {
    strError = pszError;
    return false;
}

}  // namespace pelwick
