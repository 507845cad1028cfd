#pragma once

#include <memory>
#include <string>

#include "platform/IProfileStore.h"

class QSettings;
class QString;

namespace pelwick {

// The profile on QSettings: an INI file under the user's config folder
// (~/.config/Orlent/pelwick.ini), the registry under
// HKEY_CURRENT_USER\Software\Orlent\pelwick on Windows, or the INI file the
// environment variable PELWICK_PROFILE names. Every write is synced at once
// (QSettings replaces the file through a temporary, so a crash leaves the
// old or the new profile, never half of one), and the file is kept readable
// by the user alone. User-interface thread only.
class CQtProfileStore : public IProfileStore {
public:
    static constexpr char kPathVariable[] = "PELWICK_PROFILE";
    static constexpr char kOrganisation[] = "Orlent";
    static constexpr char kApplication[] = "pelwick";

    // PELWICK_PROFILE when set, else the per-user default.
    CQtProfileStore();
    explicit CQtProfileStore(const std::string& strIniPath);
    ~CQtProfileStore() override;
    CQtProfileStore(const CQtProfileStore&) = delete;
    CQtProfileStore& operator=(const CQtProfileStore&) = delete;

    int GetProfileInt(const std::string& strSection, const std::string& strKey,
                      int nDefault) override;
    std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                 const std::string& strDefault = {}) override;
    bool WriteProfileInt(const std::string& strSection, const std::string& strKey,
                         int nValue) override;
    bool WriteProfileString(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) override;

    // The INI file, or the registry path on Windows.
    std::string FileName() const;
    // True when the profile is a file whose path was given (argument or
    // PELWICK_PROFILE) rather than the per-user default.
    bool IsPathGiven() const { return m_bPathGiven; }

private:
    bool IsIniFile() const;
    // "section/key", or empty when a name would be read by QSettings as
    // something else (a group separator, its special "General" section).
    static QString SettingsKey(const std::string& strSection, const std::string& strKey);
    void CreatePrivateFile();
    bool Commit();
    void Reopen();

    std::unique_ptr<QSettings> m_pSettings;
    bool m_bPathGiven = false;
};

}  // namespace pelwick
