#pragma once

#include <optional>
#include <string>

#include "config/CPasswordProtection.h"
#include "config/qt/CKeyringProtector.h"
#include "platform/posix/CKeyFileProtector.h"

namespace pelwick {

class CQtProfileStore;

// The password protection the program uses: the desktop keyring, and a key
// file where no keyring answers (see CPasswordProtection).
class CDesktopPasswordProtection : public IPasswordProtector {
public:
    CDesktopPasswordProtection(IProfileStore& store, const std::string& strKeyFilePath,
                               CPasswordProtection::NoticeFn fnNotice,
                               int nKeyringTimeoutMs = CKeyringProtector::kDefaultTimeoutMs);

    // Beside a profile whose path was given ("<folder>/pelwick.key"), so a
    // test profile never touches the user's key; otherwise
    // $XDG_DATA_HOME/pelwick/key, apart from the profile, so a profile that
    // is copied or shared does not carry its key along.
    static std::string DefaultKeyFilePath(const CQtProfileStore& store);

    bool IsProtected(const std::string& strStored) const override;
    std::optional<std::string> Protect(const std::string& strSection, const std::string& strKey,
                                       const std::string& strClear) override;
    std::optional<std::string> Unprotect(const std::string& strStored) override;

    bool FallbackInUse() const { return m_protection.FallbackInUse(); }
    const CKeyringProtector& Keyring() const { return m_keyring; }
    const CKeyFileProtector& KeyFile() const { return m_keyFile; }

private:
    CKeyringProtector m_keyring;
    CKeyFileProtector m_keyFile;
    CPasswordProtection m_protection;
};

}  // namespace pelwick
