/*
 * Joins the desktop keyring and the key file into one protector and chooses where the key file
 * lies. The choice between the two is made in CPasswordProtection, to which each call is passed on
 * unchanged.
 */
#include "config/qt/CDesktopPasswordProtection.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "config/qt/CQtProfileStore.h"

namespace pelwick {

// m_protection holds references to m_keyring and m_keyFile, so it must stay declared after them:
// it is then built last and destroyed first. The key file path is given twice, as the file to use
// and as the location named in the notice.
CDesktopPasswordProtection::CDesktopPasswordProtection(IProfileStore& store,
                                                       const std::string& strKeyFilePath,
                                                       CPasswordProtection::NoticeFn fnNotice,
                                                       int nKeyringTimeoutMs)
    : m_keyring(nKeyringTimeoutMs),
      m_keyFile(strKeyFilePath),
      m_protection(m_keyring, m_keyFile, store, strKeyFilePath, std::move(fnNotice)) {}

std::string CDesktopPasswordProtection::DefaultKeyFilePath(const CQtProfileStore& store) {
    if (store.IsPathGiven()) {
        // A relative profile name is resolved now, so the key path no longer depends on the
        // current folder.
        const QString strFolder = QFileInfo(QString::fromStdString(store.FileName())).absolutePath();
        return QDir(strFolder).filePath(QStringLiteral("pelwick.key")).toStdString();
    }
    const QString strData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(strData).filePath(QStringLiteral("pelwick/key")).toStdString();
}

bool CDesktopPasswordProtection::IsProtected(const std::string& strStored) const {
    return m_protection.IsProtected(strStored);
}

std::optional<std::string> CDesktopPasswordProtection::Protect(const std::string& strSection,
                                                               const std::string& strKey,
                                                               const std::string& strClear) {
    return m_protection.Protect(strSection, strKey, strClear);
}

std::optional<std::string> CDesktopPasswordProtection::Unprotect(const std::string& strStored) {
    return m_protection.Unprotect(strStored);
}

}  // namespace pelwick
