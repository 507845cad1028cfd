/*
 * Runs one stored call after a delay on the Qt event loop; starting again replaces both the call
 * and the time left.
 */
#pragma once

#include <QTimer>
#include <functional>

#include "platform/IUiThread.h"

namespace pelwick {

// A one-shot QTimer. User-interface thread only.
class CQtTimer : public ITimer {
public:
    CQtTimer();
    CQtTimer(const CQtTimer&) = delete;
    CQtTimer& operator=(const CQtTimer&) = delete;

    void Start(int nMilliseconds, std::function<void()> fnOnFire) override;
    void Stop() override;
    bool IsActive() const override;

private:
    void OnTimeout();

    QTimer m_timer;
    // Kept after firing, until the next Start replaces it.
    std::function<void()> m_fnOnFire;
};

}  // namespace pelwick
