#pragma once

#include <optional>
#include <string>

namespace pelwick {

// Turns a clear password into the form stored in the profile and back.
// The stored form never contains the clear text.
class IPasswordProtector {
public:
    virtual ~IPasswordProtector() = default;

    // True when the stored value is a form this protector made (as opposed to
    // a plain password written by an earlier version).
    virtual bool IsProtected(const std::string& strStored) const = 0;
    // The stored form for the password of profile entry (section, key), or
    // nothing when it could not be protected.
    virtual std::optional<std::string> Protect(const std::string& strSection,
                                               const std::string& strKey,
                                               const std::string& strClear) = 0;
    // The clear password, or nothing when the stored form cannot be opened.
    // A value IsProtected refuses is not opened: it is a plain password of
    // an earlier version, which the caller takes as it is.
    virtual std::optional<std::string> Unprotect(const std::string& strStored) = 0;
};

}  // namespace pelwick
