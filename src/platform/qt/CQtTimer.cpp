#include "platform/qt/CQtTimer.h"

#include <algorithm>

namespace pelwick {

CQtTimer::CQtTimer() {
    m_timer.setSingleShot(true);
    // Poll intervals run to hours: a coarse timer may fire 5 % late, which
    // would shift a 60-minute poll by minutes.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { OnTimeout(); });
}

void CQtTimer::Start(int nMilliseconds, std::function<void()> fnOnFire) {
    m_fnOnFire = std::move(fnOnFire);
    m_timer.start(std::max(0, nMilliseconds));
}

void CQtTimer::Stop() { m_timer.stop(); }

bool CQtTimer::IsActive() const { return m_timer.isActive(); }

void CQtTimer::OnTimeout() {
    // The call may re-arm or stop this timer, replacing m_fnOnFire.
    const std::function<void()> fnOnFire = m_fnOnFire;
    if (fnOnFire) fnOnFire();
}

}  // namespace pelwick
