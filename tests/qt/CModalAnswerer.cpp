/*
 * Polls from the event loop for an active modal widget and passes the first one found to the
 * callback; each pending try holds the state weakly, so destroying the answerer ends the chain.
 */
#include "qt/CModalAnswerer.h"

#include <QApplication>
#include <QTimer>

namespace pelwick::test {

CModalAnswerer::CModalAnswerer(std::function<void(QWidget*)> fnAnswer)
    : m_pState(std::make_shared<CState>(CState{std::move(fnAnswer)})) {
    QTimer::singleShot(0, [state = std::weak_ptr<CState>(m_pState)] { Try(state, kTries); });
}

void CModalAnswerer::Try(const std::weak_ptr<CState>& state, int nLeft) {
    const std::shared_ptr<CState> pState = state.lock();
    if (!pState) return;
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal == nullptr) {
        if (nLeft > 0) QTimer::singleShot(kTryEveryMs, [state, nLeft] { Try(state, nLeft - 1); });
        return;
    }
    // Set before the call, so Answered() is already true while the answer runs.
    pState->bAnswered = true;
    pState->fnAnswer(pModal);
}

}  // namespace pelwick::test
