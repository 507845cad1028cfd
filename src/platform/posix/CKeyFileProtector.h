#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/IPasswordProtector.h"

namespace pelwick {

// Password protection where no desktop keyring answers: AES-256-GCM with a
// random per-user key kept in a file only the user can read. The stored
// form is "enc1:" followed by base64 of nonce | ciphertext | tag. It guards
// the passwords in a profile that is copied or shown without the key file;
// anyone who can read both files can open them.
class CKeyFileProtector : public IPasswordProtector {
public:
    static constexpr char kTag[] = "enc1:";
    static constexpr std::size_t kKeySize = 32;    // AES-256
    static constexpr std::size_t kNonceSize = 12;  // GCM's standard nonce
    static constexpr std::size_t kAuthTagSize = 16;  // the full GCM tag
    // Far above any password or token; bounds what a hand-edited profile
    // can make us decode.
    static constexpr std::size_t kMaxClearSize = 8192;

    explicit CKeyFileProtector(std::string strKeyFilePath);
    ~CKeyFileProtector() override;
    CKeyFileProtector(const CKeyFileProtector&) = delete;
    CKeyFileProtector& operator=(const CKeyFileProtector&) = delete;

    bool IsProtected(const std::string& strStored) const override;
    // Creates the key file (and its folder) on first use.
    std::optional<std::string> Protect(const std::string& strSection, const std::string& strKey,
                                       const std::string& strClear) override;
    // Never creates the key file: without it nothing can be opened.
    std::optional<std::string> Unprotect(const std::string& strStored) override;

    const std::string& KeyFilePath() const { return m_strKeyFilePath; }
    // Why the last operation failed, for diagnostics; never holds a secret.
    const std::string& LastError() const { return m_strLastError; }

private:
    bool EnsureKey(bool bCreate);
    bool LoadKey();
    bool CreateKey();
    bool Fail(std::string strWhy);

    std::string m_strKeyFilePath;
    std::array<unsigned char, kKeySize> m_key{};
    bool m_bHaveKey = false;
    std::string m_strLastError;
};

}  // namespace pelwick
