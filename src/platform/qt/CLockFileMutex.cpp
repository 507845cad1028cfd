/*
 * Counts the lock levels taken through one object and passes each take or release on to the holder
 * of its path. With an empty path there is no holder, so Lock fails and Unlock does nothing.
 */
#include "platform/qt/CLockFileMutex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/qt/CLockFileHolder.h"

namespace pelwick {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;

// The fallback folder in /tmp is open to everyone's tricks: it must be a
// real folder of ours that nobody else may enter.
bool IsPrivateFolder(const std::string& strFolder) {
    // lstat judges a symbolic link itself, not its target, so a link to a folder fails the S_ISDIR
    // test.
    struct stat info {};
    if (lstat(strFolder.c_str(), &info) != 0) return false;
    // Any group or other permission bit fails the folder: 0700 & 077 is 0 and passes, 0750 & 077
    // is 050 and does not.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::string FallbackFolder() {
    const std::string strFolder = "/tmp/pelwick-" + std::to_string(geteuid());
    mkdir(strFolder.c_str(), kPrivateFolderMode);  // an existing one is checked below
    if (IsPrivateFolder(strFolder)) return strFolder;
    std::cerr << "pelwick: " << strFolder << " is not a private folder of this user; "
              << "the lock between pelwick processes is off\n";
    return {};
}

}  // namespace

CLockFileMutex::CLockFileMutex() : CLockFileMutex(DefaultPath()) {}

CLockFileMutex::CLockFileMutex(const std::string& strPath) : m_strPath(strPath) {
    if (!m_strPath.empty()) m_pHolder = CLockFileHolder::ForPath(m_strPath);
}

CLockFileMutex::~CLockFileMutex() {
    for (; m_nHeld > 0; --m_nHeld) m_pHolder->Release();
}

bool CLockFileMutex::Lock(std::chrono::milliseconds wait) {
    if (!m_pHolder || !m_pHolder->Lock(wait)) return false;
    ++m_nHeld;
    return true;
}

void CLockFileMutex::Unlock() {
    // The count drops only when the holder accepted the release; a level refused on another thread
    // stays counted for the destructor.
    if (m_nHeld > 0 && m_pHolder->Unlock()) --m_nHeld;
}

std::string CLockFileMutex::DefaultPath() {
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string strFolder =
        pszRuntime != nullptr && *pszRuntime != '\0' ? std::string(pszRuntime) : FallbackFolder();
    return strFolder.empty() ? std::string() : strFolder + "/" + kFileName;
}

}  // namespace pelwick
