#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/IPasswordProtector.h"

namespace pelwick::test {

// A reversible stand-in for real protection: the stored form is the tag
// followed by the clear text reversed and written in hex, so it never
// contains the clear text yet a test can predict it.
class CFakePasswordProtector : public IPasswordProtector {
public:
    explicit CFakePasswordProtector(std::string strTag = "fake:");

    bool IsProtected(const std::string& strStored) const override;
    std::optional<std::string> Protect(const std::string& strSection, const std::string& strKey,
                                       const std::string& strClear) override;
    std::optional<std::string> Unprotect(const std::string& strStored) override;

    // The stored form Protect gives for this clear text.
    std::string StoredFormOf(const std::string& strClear) const;
    // While set, Protect and Unprotect fail as a keyring that does not answer.
    void SetFailing(bool bFailing) { m_bFailing = bFailing; }
    // "section/key" of each Protect call, in order.
    const std::vector<std::string>& ProtectCalls() const { return m_protectCalls; }
    int UnprotectCount() const { return m_nUnprotectCount; }

private:
    std::string m_strTag;
    bool m_bFailing = false;
    std::vector<std::string> m_protectCalls;
    int m_nUnprotectCount = 0;
};

}  // namespace pelwick::test
