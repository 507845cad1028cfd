/*
 * Turns typed KEY=VALUE text into changes to a MailboxSettings in memory and never touches the
 * profile itself. A table links each key name to a member pointer, and the member's type decides
 * how the value is parsed: text as it stands, unsigned as any whole number, signed as a choice
 * within a range.
 */
#include "app/CMailboxKeyEditor.h"

#include <charconv>
#include <cstdint>
#include <variant>

#include "config/CMailboxDefaults.h"
#include "config/CProfileLayout.h"

namespace pelwick {

namespace {

using L = CProfileLayout;
using Field = std::variant<std::string MailboxSettings::*, std::uint32_t MailboxSettings::*,
                           std::int32_t MailboxSettings::*>;

// One editable setting. A new std::int32_t member is treated as a choice from 0 to nMaxChoice, so
// one with more than two values needs its own limit in the table.
struct CKey {
    const char* pszName;
    Field field;
    int nMaxChoice = 1;  // for a choice stored as 0..nMaxChoice
};

const CKey kKeys[] = {
    {L::kMailboxName, &MailboxSettings::m_strMailboxName},
    {L::kUsername, &MailboxSettings::m_strUsername},
    {L::kHost, &MailboxSettings::m_strHost},
    {L::kPopHostPort, &MailboxSettings::m_nPopPort},
    {L::kPollMinutes, &MailboxSettings::m_nPollMinutes},
    {L::kAutoCheckFlag, &MailboxSettings::m_bAutoCheck},
    {L::kRepeatChime, &MailboxSettings::m_bRepeatChime},
    {L::kBeepFlag, &MailboxSettings::m_bBeep},
    {L::kReturnName, &MailboxSettings::m_strReturnName},
    {L::kReturnEmail, &MailboxSettings::m_strReturnEmail},
    {L::kThisHost, &MailboxSettings::m_strThisHost},
    {L::kSmtpHostName, &MailboxSettings::m_strSmtpHost},
    {L::kSmtpHostPort, &MailboxSettings::m_nSmtpPort},
    {L::kFilterTo, &MailboxSettings::m_strFilterTo},
    {L::kFilterFrom, &MailboxSettings::m_strFilterFrom},
    {L::kFilterSubject, &MailboxSettings::m_strFilterSubject},
    {L::kFilterReverseFlag, &MailboxSettings::m_bFilterReverse},
    {L::kPopSecurity, &MailboxSettings::m_nPopSecurity, 2},
    {L::kSmtpSecurity, &MailboxSettings::m_nSmtpSecurity, 2},
    {L::kSmtpAuthFlag, &MailboxSettings::m_bSmtpAuth},
    {L::kSmtpUsername, &MailboxSettings::m_strSmtpUsername},
    {L::kTrustedCertFile, &MailboxSettings::m_strTrustedCertFile},
};

// The whole text must be a number that fits T; a minus sign is refused when T is unsigned. Use
// nValue only if the result is true: "12x" stores 12 before it is refused.
template <typename T>
bool ParseNumber(const std::string& strText, T& nValue) {
    const char* pEnd = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pEnd, nValue);
    return !strText.empty() && result.ec == std::errc() && result.ptr == pEnd;
}

}  // namespace

std::string CMailboxKeyEditor::Apply(const std::string& strAssignment, MailboxSettings& settings) {
    // Splits at the first '=', so a value may contain more of them: "K=a=b" has the value "a=b".
    const std::size_t nEquals = strAssignment.find('=');
    if (nEquals == std::string::npos) return "expected KEY=VALUE, got '" + strAssignment + "'";
    const std::string strKey = strAssignment.substr(0, nEquals);
    const std::string strValue = strAssignment.substr(nEquals + 1);
    // Tested before the table so that the user is told what to use instead of getting "unknown
    // setting". The message leaves out the value, so a typed password isn't echoed.
    if (strKey == L::kPassword || strKey == L::kSmtpPassword) {
        return "a password is never given on the command line: use --password-stdin or "
               "--smtp-password-stdin";
    }
    for (const CKey& key : kKeys) {
        if (strKey != key.pszName) continue;
        if (const auto* pText = std::get_if<std::string MailboxSettings::*>(&key.field)) {
            settings.*(*pText) = strValue;
            return {};
        }
        if (const auto* pUnsigned = std::get_if<std::uint32_t MailboxSettings::*>(&key.field)) {
            if (!ParseNumber(strValue, settings.*(*pUnsigned))) {
                return strKey + " needs a whole number of 0 or more, got '" + strValue + "'";
            }
            return {};
        }
        // The other two types have returned by now, so this std::get can't throw.
        const auto pChoice = std::get<std::int32_t MailboxSettings::*>(key.field);
        // Parsed into a local first, so that a number out of range never reaches the settings.
        // With a limit of 2, "2" is stored, while "3" and "-1" give the message "from 0 to 2".
        std::int32_t nChoice = 0;
        if (!ParseNumber(strValue, nChoice) || nChoice < 0 || nChoice > key.nMaxChoice) {
            return strKey + " needs a number from 0 to " + std::to_string(key.nMaxChoice) +
                   ", got '" + strValue + "'";
        }
        settings.*pChoice = nChoice;
        return {};
    }
    return "unknown setting '" + strKey + "'";
}

// Tells the caller which keys it has to write to the profile one by one. The comparison is exact,
// including case.
bool CMailboxKeyEditor::IsFilterKey(const std::string& strKey) {
    return strKey == L::kFilterTo || strKey == L::kFilterFrom || strKey == L::kFilterSubject ||
           strKey == L::kFilterReverseFlag;
}

void CMailboxKeyEditor::ApplySaveDefaults(MailboxSettings& settings) {
    CMailboxDefaults::ApplyPortAndHost(settings);
    // Zero is accepted by Apply but replaced here, so a typed 0 ends up as the default interval.
    if (settings.m_nPollMinutes == 0) settings.m_nPollMinutes = kDefaultPollMinutes;
}

}  // namespace pelwick
