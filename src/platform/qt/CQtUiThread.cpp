#include "platform/qt/CQtUiThread.h"

#include <QMetaObject>
#include <QThread>

#include "platform/qt/CQtTimer.h"

namespace pelwick {

CQtUiThread::CQtUiThread() = default;

void CQtUiThread::Post(std::function<void()> fnCall) {
    QMetaObject::invokeMethod(
        &m_receiver, [fnCall = std::move(fnCall)] { fnCall(); }, Qt::QueuedConnection);
}

bool CQtUiThread::IsUiThread() const { return QThread::currentThread() == m_receiver.thread(); }

std::unique_ptr<ITimer> CQtUiThread::MakeTimer() { return std::make_unique<CQtTimer>(); }

}  // namespace pelwick
