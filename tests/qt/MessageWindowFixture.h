#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <stdexcept>
#include <string>

#include "fakes/CScriptedUserInterface.h"
#include "mail/CMailMessage.h"
#include "qt/CRecordingMessageActions.h"
#include "windows/qt/CMessageFrame.h"
#include "windows/qt/CQtMessageWindows.h"

namespace pelwick::test {

// Message windows opened as the tray opens them, with a recording mailbox
// behind them and scripted message boxes.
class MessageWindowFixture : public ::testing::Test {
protected:
    MessageWindowFixture() : m_windows(m_dialogs) {
        m_windows.SetExitHandler([this] { ++m_nExits; });
    }

    // A message as retrieved: header lines and body, each line with CR LF.
    static CMailMessage Retrieved() {
        CMailMessage message;
        CMsgHeader& header = message.m_header;
        header.m_nIndex = 3;
        header.m_strTo = "me@example.org";
        header.m_strFrom = "Ann <ann@example.org>";
        header.m_strCc = "bob@example.org";
        header.m_strSubject = "Lunch";
        header.m_strMimeVersion = "1.0";
        header.m_strDate = "Mon, 1 Jan 2024 12:00:00 +0000";
        header.m_nSize = 321;
        header.m_strReturnName = "Me";
        header.m_strReturnEmail = "me@example.org";
        message.m_strText =
            "From: Ann <ann@example.org>\r\nSubject: Lunch\r\n\r\nAt noon?\r\nAnn\r\n";
        return message;
    }

    // The window opened last.
    CMessageFrame& Newest() {
        const auto open = m_windows.OpenWindows();
        if (open.empty()) throw std::runtime_error("no window is open");
        return *open.back();
    }
    std::size_t OpenCount() const { return m_windows.OpenWindows().size(); }

    template <typename T>
    static T* Find(QWidget& window, const char* pszName) {
        T* pWidget = window.findChild<T*>(QLatin1String(pszName));
        if (pWidget == nullptr) throw std::runtime_error(std::string("no widget ") + pszName);
        return pWidget;
    }
    static std::string Field(QWidget& window, const char* pszName) {
        return Find<QLineEdit>(window, pszName)->text().toStdString();
    }
    // Closed windows delete themselves once the event loop comes round.
    static bool IsGone(const QPointer<CMessageFrame>& pWindow) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pWindow.isNull();
    }

    CScriptedUserInterface m_dialogs;
    CRecordingMessageActions m_actions;
    int m_nExits = 0;
    CQtMessageWindows m_windows;
};

}  // namespace pelwick::test
