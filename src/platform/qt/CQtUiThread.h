#pragma once

#include <functional>
#include <memory>

#include "platform/IUiThread.h"
#include "platform/qt/CUiCallQueue.h"

namespace pelwick {

// The Qt event loop as the user-interface thread. Made on that thread;
// Post may be called from any thread. Calls still queued when this object
// dies are dropped, so they never reach what has been torn down.
class CQtUiThread : public IUiThread {
public:
    CQtUiThread();
    CQtUiThread(const CQtUiThread&) = delete;
    CQtUiThread& operator=(const CQtUiThread&) = delete;

    void Post(std::function<void()> fnCall) override;
    bool IsUiThread() const override;
    std::unique_ptr<ITimer> MakeTimer() override;

private:
    // Lives on the user-interface thread: queued calls run where it lives.
    CUiCallQueue m_calls;
};

}  // namespace pelwick
