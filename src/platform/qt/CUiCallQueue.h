#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace pelwick {

// The calls posted to the user-interface thread, in order. The calls wait
// in a queue of our own, under our own lock, and Qt only carries a "run
// them" call with no data of ours: so the hand-over from the worker is
// ordered by a lock the thread checker sees, not only by Qt's own.
class CUiCallQueue : public QObject {
    Q_OBJECT

public:
    // Any thread.
    void Push(std::function<void()> fnCall);

private:
    // Runs on the thread this object lives on.
    Q_INVOKABLE void RunWaiting();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

}  // namespace pelwick
