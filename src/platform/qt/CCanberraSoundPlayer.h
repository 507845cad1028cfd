#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/ISoundPlayer.h"

struct ca_context;

namespace pelwick {

// Sounds through libcanberra and the desktop's sound server. PlayFile
// blocks its caller (a sound worker) until the sound has ended; destroy the
// player only when no PlayFile runs.
class CCanberraSoundPlayer : public ISoundPlayer {
public:
    // An announcement holds a check worker while it plays: a file that plays
    // longer than this is no notification sound, and is cut off.
    static constexpr std::chrono::seconds kLongestSound{30};

    // fnFallbackBeep runs, on Beep's thread, when the desktop has no bell
    // sound to play.
    explicit CCanberraSoundPlayer(std::function<void()> fnFallbackBeep = {});
    ~CCanberraSoundPlayer() override;
    CCanberraSoundPlayer(const CCanberraSoundPlayer&) = delete;
    CCanberraSoundPlayer& operator=(const CCanberraSoundPlayer&) = delete;

    bool PlayFile(const std::string& strPath) override;
    void Beep(BeepKind kind) override;

private:
    // Opened on first use and tried again while it fails, so a sound server
    // that starts after the program is still found; null when none answers.
    ca_context* Context();
    std::uint32_t NextId();
    static void OnFinished(ca_context* pContext, std::uint32_t nId, int nError, void* pPlayer);
    void Forget(std::uint32_t nId);
    static void Report(const char* pszWhat, int nError);

    // Canberra's results are zero or negative.
    static constexpr int kStillPlaying = 1;

    std::function<void()> m_fnFallbackBeep;
    std::mutex m_mutex;
    ca_context* m_pContext = nullptr;
    std::uint32_t m_nLastId = 0;
    // Apart from m_mutex, which is held while canberra is called: canberra
    // reports ends holding locks of its own.
    std::mutex m_endMutex;
    std::condition_variable m_cvEnded;
    std::map<std::uint32_t, int> m_playing;  // sound id -> its result, or kStillPlaying
};

}  // namespace pelwick
