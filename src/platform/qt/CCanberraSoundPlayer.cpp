#include "platform/qt/CCanberraSoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <iostream>
#include <memory>

namespace pelwick {

namespace {

constexpr char kApplicationName[] = "pelwick";
constexpr char kApplicationId[] = "org.orlent.pelwick";

// The end of one playback, as canberra's thread reports it.
struct PlayEnd {
    std::mutex m_mutex;
    std::condition_variable m_cvDone;
    bool m_bDone = false;
    int m_nError = CA_SUCCESS;
};

// The waiting side may have given up: the callback holds its own reference.
void OnFinished(ca_context*, std::uint32_t, int nError, void* pUserData) {
    std::unique_ptr<std::shared_ptr<PlayEnd>> pEnd(static_cast<std::shared_ptr<PlayEnd>*>(pUserData));
    const std::lock_guard<std::mutex> guard((*pEnd)->m_mutex);
    (*pEnd)->m_bDone = true;
    (*pEnd)->m_nError = nError;
    (*pEnd)->m_cvDone.notify_all();
}

// Sounds of the freedesktop sound theme.
const char* BellEvent(BeepKind kind) {
    switch (kind) {
        case BeepKind::Exclamation: return "dialog-warning";
        case BeepKind::Information: return "dialog-information";
        case BeepKind::Default: break;
    }
    return "bell";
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
    auto pEnd = std::make_shared<PlayEnd>();
    auto* pCallbackRef = new std::shared_ptr<PlayEnd>(pEnd);
    const std::uint32_t nId = NextId();
    const int nStart = ca_context_play_full(pContext, nId, pProps, OnFinished, pCallbackRef);
    ca_proplist_destroy(pProps);
    if (nStart != CA_SUCCESS) {
        delete pCallbackRef;  // canberra calls back only for a started sound
        Report("cannot play the sound file", nStart);
        return false;
    }
    std::unique_lock<std::mutex> lock(pEnd->m_mutex);
    if (!pEnd->m_cvDone.wait_for(lock, kLongestSound, [&] { return pEnd->m_bDone; })) {
        lock.unlock();
        ca_context_cancel(pContext, nId);
        Report("the sound plays too long; stopped", CA_ERROR_CANCELED);
        return false;
    }
    if (pEnd->m_nError != CA_SUCCESS) Report("the sound file did not play", pEnd->m_nError);
    return pEnd->m_nError == CA_SUCCESS;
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
