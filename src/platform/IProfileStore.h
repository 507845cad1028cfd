#pragma once

#include <string>

namespace pelwick {

// The per-user profile: sections of named integer and string values.
// Reads never fail (a missing value gives the default); write results are
// not examined by callers.
class IProfileStore {
public:
    virtual ~IProfileStore() = default;

    virtual int GetProfileInt(const std::string& strSection, const std::string& strKey,
                              int nDefault) = 0;
    virtual std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                         const std::string& strDefault = {}) = 0;
    virtual bool WriteProfileInt(const std::string& strSection, const std::string& strKey,
                                 int nValue) = 0;
    virtual bool WriteProfileString(const std::string& strSection, const std::string& strKey,
                                    const std::string& strValue) = 0;
};

}  // namespace pelwick
