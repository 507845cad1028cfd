/*
 * Keeps one QSystemTrayIcon per id, together with the picture number and tip last set on it, which
 * the query methods read back. AddIcon wires an icon's clicks to the caller's sink, and
 * OnActivated reduces them to left and right. DeleteIcon hides an icon at once but leaves its
 * destruction to the event loop.
 */
#include "tray/qt/CQtTrayShell.h"

#include <QString>
#include <QTimer>
#include <iostream>

#include "tray/qt/CTrayPictures.h"

namespace pelwick {

CQtTrayShell::CQtTrayShell() = default;

CQtTrayShell::~CQtTrayShell() {
    for (auto& [nId, entry] : m_entries) entry.m_pIcon->hide();
}

bool CQtTrayShell::AddIcon(int nId, int nPicture, const std::string& strTip,
                           ITrayClickSink& sink) {
    // The picture is tested before an icon is made, so the result of SetPicture below can be
    // ignored.
    if (m_entries.count(nId) != 0 || !CTrayPictures::IsPicture(nPicture)) return false;
    Entry entry;
    entry.m_pIcon = std::make_unique<QSystemTrayIcon>();
    SetPicture(entry, nPicture);
    SetTip(entry, strTip);
    // The sink is captured by reference and must live until DeleteIcon cuts this connection or the
    // shell is destroyed.
    QObject::connect(entry.m_pIcon.get(), &QSystemTrayIcon::activated, entry.m_pIcon.get(),
                     [this, &sink](QSystemTrayIcon::ActivationReason reason) {
                         OnActivated(sink, reason);
                     });
    entry.m_pIcon->show();
    // Moving the entry moves only the pointer; the icon object stays where it is, so its
    // connection holds.
    m_entries.emplace(nId, std::move(entry));
    return true;
}

void CQtTrayShell::ModifyIcon(int nId, int nPicture, const std::string& strTip) {
    const auto it = m_entries.find(nId);
    if (it == m_entries.end()) return;
    // An unknown picture does not stop the tip from being updated.
    SetPicture(it->second, nPicture);
    SetTip(it->second, strTip);
}

void CQtTrayShell::ModifyTip(int nId, const std::string& strTip) {
    const auto it = m_entries.find(nId);
    if (it != m_entries.end()) SetTip(it->second, strTip);
}

void CQtTrayShell::DeleteIcon(int nId) {
    const auto it = m_entries.find(nId);
    if (it == m_entries.end()) return;
    // Taken out of the map first, so the id is free for a new AddIcon while the old object still
    // waits.
    std::unique_ptr<QSystemTrayIcon> pIcon = std::move(it->second.m_pIcon);
    m_entries.erase(it);
    pIcon->hide();
    QObject::disconnect(pIcon.get(), nullptr, nullptr, nullptr);
    m_vecDoomed.push_back(std::move(pIcon));
    // When several icons are deleted in a row, the first timer to fire clears them all and the
    // others find the list empty. If the shell goes first, m_flushContext goes with it and the
    // pending call is dropped.
    QTimer::singleShot(0, &m_flushContext, [this] { m_vecDoomed.clear(); });
}

bool CQtTrayShell::HasIcon(int nId) const { return m_entries.count(nId) != 0; }

int CQtTrayShell::Picture(int nId) const {
    const auto it = m_entries.find(nId);
    return it == m_entries.end() ? 0 : it->second.m_nPicture;
}

std::string CQtTrayShell::Tip(int nId) const {
    const auto it = m_entries.find(nId);
    return it == m_entries.end() ? std::string() : it->second.m_strTip;
}

QSystemTrayIcon* CQtTrayShell::TrayIcon(int nId) const {
    const auto it = m_entries.find(nId);
    return it == m_entries.end() ? nullptr : it->second.m_pIcon.get();
}

void CQtTrayShell::OnActivated(ITrayClickSink& sink, QSystemTrayIcon::ActivationReason reason) {
    // A double click also delivers its first click as Trigger; a middle
    // click has no meaning here.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
    sink.OnTrayNotify(reason == QSystemTrayIcon::Trigger ? TrayClick::Left : TrayClick::Right);
}

bool CQtTrayShell::SetPicture(Entry& entry, int nPicture) {
    if (!CTrayPictures::IsPicture(nPicture)) {
        std::cerr << "pelwick: no tray picture " << nPicture << "\n";
        return false;
    }
    // Reached only for a known number, so m_nPicture keeps matching the icon on display.
    entry.m_pIcon->setIcon(CTrayPictures::Icon(nPicture));
    entry.m_nPicture = nPicture;
    return true;
}

void CQtTrayShell::SetTip(Entry& entry, const std::string& strTip) {
    entry.m_pIcon->setToolTip(QString::fromStdString(strTip));
    entry.m_strTip = strTip;
}

}  // namespace pelwick
