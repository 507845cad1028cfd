#pragma once

#include <functional>
#include <memory>

namespace pelwick {

// A one-shot timer that fires on the user-interface thread.
class ITimer {
public:
    virtual ~ITimer() = default;
    // Arms the timer, replacing one that runs.
    virtual void Start(int nMilliseconds, std::function<void()> fnOnFire) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// The user-interface thread, as workers reach it: they never touch a widget
// or a timer themselves but post a call.
class IUiThread {
public:
    virtual ~IUiThread() = default;
    // Runs the call later on the user-interface thread, never inline.
    virtual void Post(std::function<void()> fnCall) = 0;
    virtual bool IsUiThread() const = 0;
    // Made and used on the user-interface thread only.
    virtual std::unique_ptr<ITimer> MakeTimer() = 0;
};

}  // namespace pelwick
