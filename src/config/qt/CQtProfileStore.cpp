#include "config/qt/CQtProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace pelwick {

namespace {

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::unique_ptr<QSettings> OpenDefault() {
#ifdef Q_OS_WIN
    constexpr QSettings::Format kFormat = QSettings::NativeFormat;
#else
    constexpr QSettings::Format kFormat = QSettings::IniFormat;
#endif
    return std::make_unique<QSettings>(kFormat, QSettings::UserScope,
                                       CQtProfileStore::kOrganisation,
                                       CQtProfileStore::kApplication);
}

std::unique_ptr<QSettings> OpenFile(const QString& strPath) {
    return std::make_unique<QSettings>(strPath, QSettings::IniFormat);
}

bool IsSafeName(const std::string& strName) {
    return !strName.empty() && strName.find_first_of("/\\") == std::string::npos &&
           strName != "General";
}

}  // namespace

CQtProfileStore::CQtProfileStore() {
    const QString strPath = qEnvironmentVariable(kPathVariable);
    m_bPathGiven = !strPath.isEmpty();
    m_pSettings = m_bPathGiven ? OpenFile(strPath) : OpenDefault();
}

CQtProfileStore::CQtProfileStore(const std::string& strIniPath)
    : m_pSettings(OpenFile(QString::fromStdString(strIniPath))), m_bPathGiven(true) {}

CQtProfileStore::~CQtProfileStore() = default;

int CQtProfileStore::GetProfileInt(const std::string& strSection, const std::string& strKey,
                                   int nDefault) {
    const QString strSettingsKey = SettingsKey(strSection, strKey);
    if (strSettingsKey.isEmpty()) {
        return nDefault;
    }
    // Untrusted: the file may have been edited by hand or by another program.
    const QVariant value = m_pSettings->value(strSettingsKey);
    bool bParsed = false;
    const int nValue = value.toString().trimmed().toInt(&bParsed, 10);
    return bParsed ? nValue : nDefault;
}

std::string CQtProfileStore::GetProfileString(const std::string& strSection,
                                              const std::string& strKey,
                                              const std::string& strDefault) {
    const QString strSettingsKey = SettingsKey(strSection, strKey);
    if (strSettingsKey.isEmpty()) {
        return strDefault;
    }
    // Untrusted, as above.
    const QVariant value = m_pSettings->value(strSettingsKey);
    if (!value.isValid()) {
        return strDefault;
    }
    // An unquoted "a,b" typed into the file reads as a list; QSettings
    // writes our own values quoted, so this only meets hand edits.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(',').toStdString();
    }
    return value.toString().toStdString();
}

bool CQtProfileStore::WriteProfileInt(const std::string& strSection, const std::string& strKey,
                                      int nValue) {
    const QString strSettingsKey = SettingsKey(strSection, strKey);
    if (strSettingsKey.isEmpty()) {
        return false;
    }
    m_pSettings->setValue(strSettingsKey, nValue);
    return Commit();
}

bool CQtProfileStore::WriteProfileString(const std::string& strSection,
                                         const std::string& strKey,
                                         const std::string& strValue) {
    const QString strSettingsKey = SettingsKey(strSection, strKey);
    if (strSettingsKey.isEmpty()) {
        return false;
    }
    m_pSettings->setValue(strSettingsKey, QString::fromStdString(strValue));
    return Commit();
}

std::string CQtProfileStore::FileName() const {
    return m_pSettings->fileName().toStdString();
}

bool CQtProfileStore::IsIniFile() const {
    return m_pSettings->format() == QSettings::IniFormat;
}

QString CQtProfileStore::SettingsKey(const std::string& strSection, const std::string& strKey) {
    if (!IsSafeName(strSection) || !IsSafeName(strKey)) {
        return {};
    }
    return QString::fromStdString(strSection + "/" + strKey);
}

// Made empty and private before QSettings first writes it: the file is
// replaced through a temporary that keeps the old file's permissions, so
// the profile is never readable by others, not even for a moment.
void CQtProfileStore::CreatePrivateFile() {
    const QString strPath = m_pSettings->fileName();
    if (QFileInfo::exists(strPath)) {
        return;
    }
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) {
        file.close();
    }
}

bool CQtProfileStore::Commit() {
    if (IsIniFile()) {
        CreatePrivateFile();
    }
    m_pSettings->sync();
    if (IsIniFile()) {
        QFile::setPermissions(m_pSettings->fileName(), kPrivateFile);
    }
    const QSettings::Status status = m_pSettings->status();
    if (status == QSettings::FormatError) {
        // A file that did not parse is written out well formed by the sync,
        // but the error sticks and would hide later access errors.
        Reopen();
    }
    return status != QSettings::AccessError;
}

void CQtProfileStore::Reopen() {
    const QString strPath = m_pSettings->fileName();
    m_pSettings = m_bPathGiven ? OpenFile(strPath) : OpenDefault();
}

}  // namespace pelwick
