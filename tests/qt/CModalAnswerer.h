#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace pelwick::test {

// Answers the next modal window as a user would: once one shows, the
// answer runs on it. Bounded: when none shows, Answered() stays false.
// The tries stop when the answerer goes.
class CModalAnswerer {
public:
    static constexpr int kTries = 500;
    static constexpr int kTryEveryMs = 10;

    explicit CModalAnswerer(std::function<void(QWidget*)> fnAnswer);
    bool Answered() const { return m_pState->bAnswered; }

private:
    struct CState {
        std::function<void(QWidget*)> fnAnswer;
        bool bAnswered = false;
    };
    static void Try(const std::weak_ptr<CState>& state, int nLeft);

    std::shared_ptr<CState> m_pState;
};

}  // namespace pelwick::test
