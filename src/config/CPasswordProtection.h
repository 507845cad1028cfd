#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/IPasswordProtector.h"
#include "platform/IProfileStore.h"

namespace pelwick {

// Protects passwords with the desktop keyring, and with a key file where
// no keyring answers. A stored form is opened by the protector whose tag it
// carries. The first time the key file is used the user is told where the
// key lives, once per profile (Global KeyFileNoticeShown).
class CPasswordProtection : public IPasswordProtector {
public:
    using NoticeFn = std::function<void(const std::string& strNotice)>;

    // strFallbackLocation names the key file in the notice. fnNotice may be
    // empty; the notice then counts as not given.
    CPasswordProtection(IPasswordProtector& keyring, IPasswordProtector& fallback,
                        IProfileStore& store, std::string strFallbackLocation, NoticeFn fnNotice);

    bool IsProtected(const std::string& strStored) const override;
    std::optional<std::string> Protect(const std::string& strSection, const std::string& strKey,
                                       const std::string& strClear) override;
    std::optional<std::string> Unprotect(const std::string& strStored) override;

    // True once a password was protected with the key file in this run.
    bool FallbackInUse() const { return m_bFallbackInUse; }
    static std::string FallbackNotice(const std::string& strLocation);

private:
    void NoteFallbackUsed();

    IPasswordProtector& m_keyring;
    IPasswordProtector& m_fallback;
    IProfileStore& m_store;
    std::string m_strFallbackLocation;
    NoticeFn m_fnNotice;
    // After one refusal the keyring is not asked again in this run, so that
    // each save does not wait out its time-out anew.
    bool m_bKeyringFailed = false;
    bool m_bFallbackInUse = false;
};

}  // namespace pelwick
