#pragma once

#include <string>

#include "mail/CNullAgent.h"

namespace pelwick::bench {

// Keeps the last error reported, even after the scan cleared it, so that a
// run can say why it failed.
class CLastErrorAgent final : public CNullAgent {
public:
    void SetErrorText(const std::string& strText) override { m_strLastError = strText; }
    const std::string& LastError() const { return m_strLastError; }

private:
    std::string m_strLastError;
};

}  // namespace pelwick::bench
