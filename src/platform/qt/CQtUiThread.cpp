/*
 * Passes posted calls to a queue object and takes that object's thread as the user-interface
 * thread, so IsUiThread names the thread where they run.
 */
#include "platform/qt/CQtUiThread.h"

#include <QThread>

#include "platform/qt/CQtTimer.h"

namespace pelwick {

CQtUiThread::CQtUiThread() = default;

void CQtUiThread::Post(std::function<void()> fnCall) {
    m_calls.Push(std::move(fnCall));
}

bool CQtUiThread::IsUiThread() const { return QThread::currentThread() == m_calls.thread(); }

std::unique_ptr<ITimer> CQtUiThread::MakeTimer() { return std::make_unique<CQtTimer>(); }

}  // namespace pelwick
