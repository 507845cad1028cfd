/*
 * Stores passwords through the desktop keyring and turns to a second protector when the keyring
 * can't. Protect picks between them by whether the keyring succeeds, while Unprotect goes by the
 * form of the stored text. The first successful use of the fallback leads to a notice, and the
 * profile remembers that it was shown.
 */
#include "config/CPasswordProtection.h"

#include <utility>

#include "config/CProfileLayout.h"

namespace pelwick {

CPasswordProtection::CPasswordProtection(IPasswordProtector& keyring,
                                         IPasswordProtector& fallback, IProfileStore& store,
                                         std::string strFallbackLocation, NoticeFn fnNotice)
    : m_keyring(keyring),
      m_fallback(fallback),
      m_store(store),
      m_strFallbackLocation(std::move(strFallbackLocation)),
      m_fnNotice(std::move(fnNotice)) {}

bool CPasswordProtection::IsProtected(const std::string& strStored) const {
    return m_keyring.IsProtected(strStored) || m_fallback.IsProtected(strStored);
}

std::optional<std::string> CPasswordProtection::Protect(const std::string& strSection,
                                                        const std::string& strKey,
                                                        const std::string& strClear) {
    if (!m_bKeyringFailed) {
        if (auto stored = m_keyring.Protect(strSection, strKey, strClear)) {
            return stored;
        }
        // Remembered so that later passwords go straight to the fallback and don't try the failed
        // keyring again.
        m_bKeyringFailed = true;
    }
    auto stored = m_fallback.Protect(strSection, strKey, strClear);
    // If the fallback fails too, no notice is given and the caller gets an empty result.
    if (stored) {
        NoteFallbackUsed();
    }
    return stored;
}

std::optional<std::string> CPasswordProtection::Unprotect(const std::string& strStored) {
    // Asked of the text and not of m_bKeyringFailed, so a profile with passwords from both
    // protectors stays readable. A keyring entry that can't be read isn't tried with the fallback.
    if (m_keyring.IsProtected(strStored)) {
        return m_keyring.Unprotect(strStored);
    }
    if (m_fallback.IsProtected(strStored)) {
        return m_fallback.Unprotect(strStored);
    }
    // Text neither protector recognises, such as a clear password, gives nothing.
    return std::nullopt;
}

std::string CPasswordProtection::FallbackNotice(const std::string& strLocation) {
    return "No desktop keyring answered, so pelwick stores mailbox passwords encrypted with "
           "a key kept in the file " + strLocation +
           ". Anyone who can read both that file and the profile can recover the passwords.";
}

void CPasswordProtection::NoteFallbackUsed() {
    m_bFallbackInUse = true;
    const bool bShown = m_store.GetProfileInt(CProfileLayout::kGlobal,
                                              CProfileLayout::kKeyFileNoticeShown, 0) != 0;
    // Without a notice function the profile isn't marked, so a later run that has one can still
    // tell the user.
    if (bShown || !m_fnNotice) {
        return;
    }
    m_fnNotice(FallbackNotice(m_strFallbackLocation));
    // Written after the notice, so the mark never stands for one that wasn't given.
    m_store.WriteProfileInt(CProfileLayout::kGlobal, CProfileLayout::kKeyFileNoticeShown, 1);
}

}  // namespace pelwick
