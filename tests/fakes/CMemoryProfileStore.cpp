/*
 * One map from section and key to text serves both the integer and the string calls. Integer reads
 * go through GetProfileString and both kinds of write through Write, so the logs treat them alike.
 * KeysOf later takes the keys of one section back out of the log text. Nothing here is locked, so
 * calls must not overlap between threads.
 */
#include "fakes/CMemoryProfileStore.h"

#include <charconv>

namespace pelwick::test {

namespace {

// The keys of one section's log entries "section/key...", each cut at the
// first chStop after it.
std::vector<std::string> KeysOf(const std::vector<std::string>& log, const std::string& strSection,
                                char chStop) {
    std::vector<std::string> keys;
    // The slash belongs to the prefix, so that section "Mail" does not also match entries of
    // "Mailbox/".
    const std::string strPrefix = strSection + "/";
    for (const std::string& strEntry : log) {
        if (strEntry.compare(0, strPrefix.size(), strPrefix) != 0) {
            continue;
        }
        const std::string strRest = strEntry.substr(strPrefix.size());
        // With '=' as the stop, "Main/Sound=1" gives "Sound". Where the stop is missing, find
        // gives npos and substr keeps the whole rest, which the read log relies on. Repeated keys
        // stay in the list.
        keys.push_back(strRest.substr(0, strRest.find(chStop)));
    }
    return keys;
}

}  // namespace

int CMemoryProfileStore::GetProfileInt(const std::string& strSection, const std::string& strKey,
                                       int nDefault) {
    const std::string strText = GetProfileString(strSection, strKey, {});
    int nValue = 0;
    const char* pEnd = strText.data() + strText.size();
    const auto [pStop, error] = std::from_chars(strText.data(), pEnd, nValue);
    // The whole text has to be a number that fits: "12" gives 12, while "12x", " 12" and an
    // overflowing value give nDefault. An absent key arrives as empty text and ends here too.
    if (strText.empty() || error != std::errc{} || pStop != pEnd) {
        return nDefault;
    }
    return nValue;
}

std::string CMemoryProfileStore::GetProfileString(const std::string& strSection,
                                                  const std::string& strKey,
                                                  const std::string& strDefault) {
    // Logged before the lookup, so reads of absent keys show as well.
    m_reads.push_back(strSection + "/" + strKey);
    const auto it = m_values.find({strSection, strKey});
    return it == m_values.end() ? strDefault : it->second;
}

bool CMemoryProfileStore::WriteProfileInt(const std::string& strSection,
                                          const std::string& strKey, int nValue) {
    return Write(strSection, strKey, std::to_string(nValue));
}

bool CMemoryProfileStore::WriteProfileString(const std::string& strSection,
                                             const std::string& strKey,
                                             const std::string& strValue) {
    return Write(strSection, strKey, strValue);
}

void CMemoryProfileStore::Seed(const std::string& strSection, const std::string& strKey,
                               std::string strValue) {
    // Goes past Write, so it replaces the value even while writes are refused.
    m_values[{strSection, strKey}] = std::move(strValue);
}

std::optional<std::string> CMemoryProfileStore::Value(const std::string& strSection,
                                                      const std::string& strKey) const {
    const auto it = m_values.find({strSection, strKey});
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<std::string> CMemoryProfileStore::KeysWritten(const std::string& strSection) const {
    return KeysOf(m_writes, strSection, '=');
}

std::vector<std::string> CMemoryProfileStore::KeysRead(const std::string& strSection) const {
    return KeysOf(m_reads, strSection, '\0');
}

void CMemoryProfileStore::ClearLog() {
    // Only the logs are emptied; the stored values stay.
    m_writes.clear();
    m_reads.clear();
}

bool CMemoryProfileStore::Write(const std::string& strSection, const std::string& strKey,
                                std::string strValue) {
    // Tested before the log is touched, so a refused write leaves no entry.
    if (m_bRefuseWrites) {
        return false;
    }
    // The entry must be built before strValue is moved into the map.
    m_writes.push_back(strSection + "/" + strKey + "=" + strValue);
    m_values[{strSection, strKey}] = std::move(strValue);
    return true;
}

}  // namespace pelwick::test
