#include "app/qt/CQtPlatform.h"

#include <QApplication>
#include <chrono>
#include <iostream>

#include "config/GlobalSettings.h"
#include "tray/TrayMessages.h"

namespace pelwick {

CQtPlatform::CQtPlatform(const std::string& strProgramDir)
    : m_dialogs(CQtUserInterface::HelpFileIn(strProgramDir)),
      m_protector(m_store, CDesktopPasswordProtection::DefaultKeyFilePath(m_store),
                  [this](const std::string& strNotice) {
                      m_dialogs.MessageBox(strNotice, kApplicationTitle, MessageButtons::Ok,
                                           MessageIcon::Information);
                  }),
      m_sockets(std::chrono::seconds(ReadSocketTimeoutSeconds(m_store))),
      m_player([] { QApplication::beep(); }) {}

CPlatformServices CQtPlatform::Services() {
    return {m_sockets, m_pause,  m_store,  m_protector,  m_tray,
            m_ui,      m_dialogs, m_player, m_availMutex, std::cerr};
}

}  // namespace pelwick
