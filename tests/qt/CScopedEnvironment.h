#pragma once

#include <QByteArray>
#include <map>
#include <optional>
#include <string>

namespace pelwick::test {

// Sets environment variables for a test and puts the old values back when
// it goes out of scope.
class CScopedEnvironment {
public:
    CScopedEnvironment() = default;
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

    void Set(const char* pName, const QByteArray& value);
    void Unset(const char* pName);

private:
    void Remember(const char* pName);

    std::map<std::string, std::optional<QByteArray>> m_saved;
};

}  // namespace pelwick::test
