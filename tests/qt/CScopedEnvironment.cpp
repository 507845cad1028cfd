/*
 * Saves a variable before its first change and restores it on destruction.
 */
#include "CScopedEnvironment.h"

#include <QtGlobal>

namespace pelwick::test {

CScopedEnvironment::~CScopedEnvironment() {
    for (const auto& [strName, value] : m_saved) {
        if (value) {
            qputenv(strName.c_str(), *value);
        } else {
            qunsetenv(strName.c_str());
        }
    }
}

void CScopedEnvironment::Set(const char* pName, const QByteArray& value) {
    Remember(pName);
    qputenv(pName, value);
}

void CScopedEnvironment::Unset(const char* pName) {
    Remember(pName);
    qunsetenv(pName);
}

void CScopedEnvironment::Remember(const char* pName) {
    // A second Set of the same name must not save the first one's value as the old one.
    if (m_saved.count(pName) != 0) {
        return;
    }
    // An empty optional marks a variable that was not set, which the destructor unsets rather than
    // leaving it set but empty.
    m_saved[pName] = qEnvironmentVariableIsSet(pName) ? std::optional(qgetenv(pName)) : std::nullopt;
}

}  // namespace pelwick::test
