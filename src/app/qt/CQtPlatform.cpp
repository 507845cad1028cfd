/*
 * Creates the platform objects in an order that lets later ones use earlier ones, and bundles them
 * for the application.
 */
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
                      // m_dialogs is declared before m_protector, so it already exists if a notice
                      // comes during construction.
                      m_dialogs.MessageBox(strNotice, kApplicationTitle, MessageButtons::Ok,
                                           MessageIcon::Information);
                  }),
      m_sockets(std::chrono::seconds(ReadSocketTimeoutSeconds(m_store))),
      m_player([] { QApplication::beep(); }) {
    // Done in the body because m_protector is constructed after m_dialogs and could not be passed
    // to its constructor.
    m_dialogs.UseProfile(m_store, m_protector);
}

CPlatformServices CQtPlatform::Services() {
    CPlatformServices services{m_sockets, m_pause,  m_store,  m_protector,  m_tray,
                               m_ui,      m_dialogs, m_player, m_availMutex, std::cerr};
    services.pPopupMenu = &m_popupMenu;
    services.pMessageWindows = &m_windows;
    return services;
}

}  // namespace pelwick
