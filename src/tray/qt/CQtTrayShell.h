#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ITrayShell.h"

namespace pelwick {

// The notification area on QSystemTrayIcon, one per id. Qt picks the route:
// a StatusNotifierItem on D-Bus when a watcher and host run (its ToolTip
// property carries the tip as its title, which is how the end-to-end test
// reads it), else an XEmbed tray icon. With no tray at all the icon is kept
// and Qt shows it once a tray appears, so that is no failure of AddIcon.
// User-interface thread only; it must outlive the click it dispatches.
class CQtTrayShell : public ITrayShell {
public:
    CQtTrayShell();
    ~CQtTrayShell() override;
    CQtTrayShell(const CQtTrayShell&) = delete;
    CQtTrayShell& operator=(const CQtTrayShell&) = delete;

    // False when the id already has an icon or the picture does not exist.
    bool AddIcon(int nId, int nPicture, const std::string& strTip, ITrayClickSink& sink) override;
    // An unknown id changes nothing, as for an icon not added yet; an
    // unknown picture keeps the one shown.
    void ModifyIcon(int nId, int nPicture, const std::string& strTip) override;
    void ModifyTip(int nId, const std::string& strTip) override;
    void DeleteIcon(int nId) override;

    // What an icon shows now; 0 and empty when the id has none.
    bool HasIcon(int nId) const;
    int Picture(int nId) const;
    std::string Tip(int nId) const;
    QSystemTrayIcon* TrayIcon(int nId) const;

private:
    struct Entry {
        std::unique_ptr<QSystemTrayIcon> m_pIcon;
        int m_nPicture = 0;
        std::string m_strTip;
    };

    void OnActivated(ITrayClickSink& sink, QSystemTrayIcon::ActivationReason reason);
    bool SetPicture(Entry& entry, int nPicture);
    static void SetTip(Entry& entry, const std::string& strTip);

    std::map<int, Entry> m_entries;
    // An Exit chosen from a click's menu deletes icons while the click is
    // still being delivered by one of them: deleted icons are hidden at
    // once and destroyed from the event loop (or with the shell).
    std::vector<std::unique_ptr<QSystemTrayIcon>> m_vecDoomed;
    QObject m_flushContext;
};

}  // namespace pelwick
