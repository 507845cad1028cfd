#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/IProfileStore.h"

namespace pelwick::test {

// The profile in memory. Every value is kept as text, as an INI file keeps
// it, so an integer read of a value that does not parse gives the default.
// Reads and writes are logged in order so that key orders can be asserted.
class CMemoryProfileStore : public IProfileStore {
public:
    int GetProfileInt(const std::string& strSection, const std::string& strKey,
                      int nDefault) override;
    std::string GetProfileString(const std::string& strSection, const std::string& strKey,
                                 const std::string& strDefault = {}) override;
    bool WriteProfileInt(const std::string& strSection, const std::string& strKey,
                         int nValue) override;
    bool WriteProfileString(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) override;

    // Puts a value in place without logging it, as a profile left by an
    // earlier run would hold it.
    void Seed(const std::string& strSection, const std::string& strKey, std::string strValue);
    // The stored text, or nothing when the key is absent.
    std::optional<std::string> Value(const std::string& strSection,
                                     const std::string& strKey) const;
    // While set, every write is refused (returns false and stores nothing).
    void SetRefuseWrites(bool bRefuse) { m_bRefuseWrites = bRefuse; }

    // "section/key=value" for each write, in order.
    const std::vector<std::string>& Writes() const { return m_writes; }
    // "section/key" for each read, in order.
    const std::vector<std::string>& Reads() const { return m_reads; }
    // The keys written to one section, in order.
    std::vector<std::string> KeysWritten(const std::string& strSection) const;
    // The keys read from one section, in order.
    std::vector<std::string> KeysRead(const std::string& strSection) const;
    void ClearLog();

private:
    bool Write(const std::string& strSection, const std::string& strKey, std::string strValue);

    std::map<std::pair<std::string, std::string>, std::string> m_values;
    std::vector<std::string> m_writes;
    std::vector<std::string> m_reads;
    bool m_bRefuseWrites = false;
};

}  // namespace pelwick::test
