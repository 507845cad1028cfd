#include "platform/qt/CUiCallQueue.h"

#include <QMetaObject>

namespace pelwick {

void CUiCallQueue::Push(std::function<void()> fnCall) {
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_calls.push_back(std::move(fnCall));
    }
    QMetaObject::invokeMethod(this, "RunWaiting", Qt::QueuedConnection);
}

void CUiCallQueue::RunWaiting() {
    // One call per run: each Push queued its own run, and a call may post
    // more or even end the program's loop between calls.
    std::function<void()> fnCall;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (m_calls.empty()) return;
        fnCall = std::move(m_calls.front());
        m_calls.pop_front();
    }
    fnCall();
}

}  // namespace pelwick
