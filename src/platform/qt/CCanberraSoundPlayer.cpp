#include "platform/qt/CCanberraSoundPlayer.h"

#include <canberra.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <iostream>
#include <vector>

namespace pelwick {

namespace {

constexpr char kApplicationName[] = "pelwick";
constexpr char kApplicationId[] = "org.orlent.pelwick";

// Sounds of the freedesktop sound theme.
const char* BellEvent(BeepKind kind) {
    switch (kind) {
        case BeepKind::Exclamation: return "dialog-warning";
        case BeepKind::Information: return "dialog-information";
        case BeepKind::Default: break;
    }
    return "bell";
}

// Canberra plays through a driver module it loads on open and unloads on
// destroy. The ALSA driver runs each sound on a thread that still returns
// through the module's code after destroy has stopped waiting for it, so an
// unloaded driver crashed that thread; a driver once loaded stays loaded.
void KeepSoundDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, size_t, void* pData) {
            const char* pszSlash = std::strrchr(pInfo->dlpi_name, '/');
            if (pszSlash != nullptr && std::strncmp(pszSlash + 1, "libcanberra-", 12) == 0)
                static_cast<std::vector<std::string>*>(pData)->emplace_back(pInfo->dlpi_name);
            return 0;
        },
        &drivers);
    // Outside the iteration: dlopen takes the loader's lock it holds.
    for (const std::string& strDriver : drivers)
        dlopen(strDriver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

CCanberraSoundPlayer::CCanberraSoundPlayer(std::function<void()> fnFallbackBeep)
    : m_fnFallbackBeep(std::move(fnFallbackBeep)) {}

CCanberraSoundPlayer::~CCanberraSoundPlayer() {
    if (m_pContext != nullptr) ca_context_destroy(m_pContext);
}

bool CCanberraSoundPlayer::PlayFile(const std::string& strPath) {
    ca_context* pContext = Context();
    if (pContext == nullptr) return false;
    ca_proplist* pProps = nullptr;
    if (ca_proplist_create(&pProps) != CA_SUCCESS) return false;
    ca_proplist_sets(pProps, CA_PROP_MEDIA_FILENAME, strPath.c_str());
    // A user's file may change between plays: never serve it from a cache.
    ca_proplist_sets(pProps, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    const std::uint32_t nId = NextId();
    {
        const std::lock_guard<std::mutex> guard(m_endMutex);
        m_playing.emplace(nId, kStillPlaying);
    }
    const int nStart = ca_context_play_full(pContext, nId, pProps, OnFinished, this);
    ca_proplist_destroy(pProps);
    if (nStart != CA_SUCCESS) {
        Forget(nId);
        Report("cannot play the sound file", nStart);
        return false;
    }
    std::unique_lock<std::mutex> lock(m_endMutex);
    const bool bEnded = m_cvEnded.wait_for(lock, kLongestSound,
                                           [&] { return m_playing.at(nId) != kStillPlaying; });
    const int nError = m_playing.at(nId);
    m_playing.erase(nId);
    lock.unlock();
    if (!bEnded) {
        ca_context_cancel(pContext, nId);
        Report("the sound plays too long; stopped", CA_ERROR_CANCELED);
        return false;
    }
    if (nError != CA_SUCCESS) Report("the sound file did not play", nError);
    return nError == CA_SUCCESS;
}

// Canberra's ALSA driver may report one sound's end twice (from its thread,
// then again from destroy), and late after a cut-off: only the first report
// of a sound still waited for counts.
void CCanberraSoundPlayer::OnFinished(ca_context*, std::uint32_t nId, int nError, void* pPlayer) {
    auto* pThis = static_cast<CCanberraSoundPlayer*>(pPlayer);
    const std::lock_guard<std::mutex> guard(pThis->m_endMutex);
    const auto it = pThis->m_playing.find(nId);
    if (it == pThis->m_playing.end() || it->second != kStillPlaying) return;
    it->second = nError;
    pThis->m_cvEnded.notify_all();
}

void CCanberraSoundPlayer::Forget(std::uint32_t nId) {
    const std::lock_guard<std::mutex> guard(m_endMutex);
    m_playing.erase(nId);
}

void CCanberraSoundPlayer::Beep(BeepKind kind) {
    ca_context* pContext = Context();
    const int nResult = pContext == nullptr
                            ? CA_ERROR_NOTAVAILABLE
                            : ca_context_play(pContext, NextId(), CA_PROP_EVENT_ID, BellEvent(kind),
                                              nullptr);
    if (nResult == CA_SUCCESS) return;
    if (m_fnFallbackBeep) m_fnFallbackBeep();
}

ca_context* CCanberraSoundPlayer::Context() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_pContext != nullptr) return m_pContext;
    ca_context* pContext = nullptr;
    int nResult = ca_context_create(&pContext);
    if (nResult == CA_SUCCESS) {
        ca_context_change_props(pContext, CA_PROP_APPLICATION_NAME, kApplicationName,
                                CA_PROP_APPLICATION_ID, kApplicationId, nullptr);
        nResult = ca_context_open(pContext);
    }
    if (nResult != CA_SUCCESS) {
        Report("no sound server", nResult);
        if (pContext != nullptr) ca_context_destroy(pContext);
        return nullptr;
    }
    KeepSoundDriversLoaded();
    m_pContext = pContext;
    return m_pContext;
}

std::uint32_t CCanberraSoundPlayer::NextId() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return ++m_nLastId;
}

void CCanberraSoundPlayer::Report(const char* pszWhat, int nError) {
    std::cerr << "pelwick: sound: " << pszWhat << " (" << ca_strerror(nError) << ")\n";
}

}  // namespace pelwick
