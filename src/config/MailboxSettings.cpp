/*
 * Loads and saves one mailbox's profile section and keeps nUsers, the global bound on mailbox
 * numbers, in step with it. A load fills a MailboxSettings record, opening passwords through the
 * protector and marking those it could not open; a save relies on these marks to keep the old
 * stored form. For a new mailbox the order is NextFreeMailboxNumber, SaveMailboxSettings, then
 * NoteMailboxSaved, because the save itself does not touch nUsers. NoteMailboxDeleted likewise
 * follows the write that makes a mailbox inactive. Nothing is remembered between calls: all state
 * is in the store and the record.
 */
#include "config/MailboxSettings.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <utility>

#include "config/CProfileLayout.h"

namespace pelwick {

namespace {

using L = CProfileLayout;

// Highest TCP port; a stored port outside 1..kMaxPort reads as 0, "not set".
constexpr int kMaxPort = 65535;

std::string ReadText(IProfileStore& store, const std::string& strSection, const char* pKey) {
    return store.GetProfileString(strSection, pKey, {});
}

std::uint32_t ReadPort(IProfileStore& store, const std::string& strSection, const char* pKey) {
    const int nPort = store.GetProfileInt(strSection, pKey, 0);
    // The test is made on the signed value, before the cast could turn a negative entry into a
    // huge port.
    return nPort > 0 && nPort <= kMaxPort ? static_cast<std::uint32_t>(nPort) : 0;
}

// Never below one minute: an interval of 0 would check without pause.
std::uint32_t ReadMinutes(IProfileStore& store, const std::string& strSection, const char* pKey) {
    const int nMinutes = store.GetProfileInt(strSection, pKey, kDefaultPollMinutes);
    return nMinutes > 0 ? static_cast<std::uint32_t>(nMinutes) : kDefaultPollMinutes;
}

// Any non-zero flag is stored as 1, so a flag loaded as 5 is 1 in the profile after a save.
bool WriteFlag(IProfileStore& store, const std::string& strSection, const char* pKey,
               std::int32_t bValue) {
    return store.WriteProfileInt(strSection, pKey, bValue != 0 ? 1 : 0);
}

// The profile holds signed 32-bit values; a larger number is kept at the
// largest one rather than turning negative.
bool WriteNumber(IProfileStore& store, const std::string& strSection, const char* pKey,
                 std::uint32_t nValue) {
    // The comparison is made unsigned, so 3000000000 is stored as 2147483647; casting first would
    // have made it negative.
    return store.WriteProfileInt(strSection, pKey,
                                 static_cast<int>(std::min<std::uint32_t>(nValue, INT_MAX)));
}

// The form to store for a password, or nothing when it cannot be protected.
// While an unreadable password is still empty, the old stored form is kept.
std::optional<std::string> StoredPassword(IProfileStore& store, IPasswordProtector& protector,
                                          const std::string& strSection, const char* pKey,
                                          const std::string& strClear, bool bUnreadable) {
    // The stored text is passed back unchanged and the protector is not asked, so the other
    // settings can still be saved while the keyring is away. Once the user types a new password,
    // strClear is no longer empty and replaces the old form.
    if (bUnreadable && strClear.empty()) return store.GetProfileString(strSection, pKey, {});
    return protector.Protect(strSection, pKey, strClear);
}

// The SMTP password is empty while it is "the POP3 one"; that stays so.
std::optional<std::string> StoredSmtpPassword(IProfileStore& store, IPasswordProtector& protector,
                                              const std::string& strSection,
                                              const MailboxSettings& settings) {
    // This returns an empty text, not an empty optional, which the save would take as a refusal
    // and stop. When the password is marked unreadable, empty does not mean "the POP3 one", and
    // StoredPassword below keeps the stored form.
    if (settings.m_strSmtpPassword.empty() && !settings.m_bSmtpPasswordUnreadable) {
        return std::string();
    }
    return StoredPassword(store, protector, strSection, L::kSmtpPassword,
                          settings.m_strSmtpPassword, settings.m_bSmtpPasswordUnreadable);
}

int ReadUsers(IProfileStore& store) {
    // A hand-edited -3 counts as 0 and 50000 as 9999, so callers can add 1 to the result without
    // overflow.
    return std::clamp(store.GetProfileInt(L::kGlobal, L::kUsers, 0), 0, L::kMaxMailboxNumber);
}

}  // namespace

std::string ReadStoredPassword(IProfileStore& store, IPasswordProtector& protector,
                               const std::string& strSection, const char* pKey,
                               bool& bUnreadable) {
    const std::string strStored = ReadText(store, strSection, pKey);
    if (!protector.IsProtected(strStored)) return strStored;
    if (auto clear = protector.Unprotect(strStored)) return std::move(*clear);
    // The flag is set here but never cleared, so the caller must pass it in as false.
    // LoadMailboxSettings does so by using the flags of a fresh record, one for each password.
    bUnreadable = true;
    return {};
}

MailboxSettings LoadMailboxSettings(IProfileStore& store, IPasswordProtector& protector,
                                    const std::string& strSection) {
    const std::string& s = strSection;
    MailboxSettings settings;
    settings.m_strUsername = ReadText(store, s, L::kUsername);
    settings.m_strPassword =
        ReadStoredPassword(store, protector, s, L::kPassword, settings.m_bPasswordUnreadable);
    settings.m_nPollMinutes = ReadMinutes(store, s, L::kPollMinutes);
    settings.m_strHost = ReadText(store, s, L::kHost);
    settings.m_bRepeatChime = store.GetProfileInt(s, L::kRepeatChime, 0);
    settings.m_nPopPort = ReadPort(store, s, L::kPopHostPort);
    settings.m_strReturnEmail = ReadText(store, s, L::kReturnEmail);
    settings.m_strReturnName = ReadText(store, s, L::kReturnName);
    settings.m_strSmtpHost = ReadText(store, s, L::kSmtpHostName);
    settings.m_nSmtpPort = ReadPort(store, s, L::kSmtpHostPort);
    settings.m_strThisHost = ReadText(store, s, L::kThisHost);
    settings.m_strFilterTo = ReadText(store, s, L::kFilterTo);
    settings.m_strFilterFrom = ReadText(store, s, L::kFilterFrom);
    settings.m_strFilterSubject = ReadText(store, s, L::kFilterSubject);
    settings.m_bFilterReverse = store.GetProfileInt(s, L::kFilterReverseFlag, 0);
    // Unlike the other flags, this one defaults to 1, as in MailboxSettings: a section without the
    // key has automatic checking on.
    settings.m_bAutoCheck = store.GetProfileInt(s, L::kAutoCheckFlag, 1);
    settings.m_strMailboxName = ReadText(store, s, L::kMailboxName);
    settings.m_bBeep = store.GetProfileInt(s, L::kBeepFlag, 0);
    // The security modes are taken as stored, with no range check as for ports, so the record can
    // hold values outside 0 to 2.
    settings.m_nPopSecurity = store.GetProfileInt(s, L::kPopSecurity, 0);
    settings.m_nSmtpSecurity = store.GetProfileInt(s, L::kSmtpSecurity, 0);
    settings.m_bSmtpAuth = store.GetProfileInt(s, L::kSmtpAuthFlag, 0);
    settings.m_strSmtpUsername = ReadText(store, s, L::kSmtpUsername);
    settings.m_strSmtpPassword = ReadStoredPassword(store, protector, s, L::kSmtpPassword,
                                              settings.m_bSmtpPasswordUnreadable);
    settings.m_strTrustedCertFile = ReadText(store, s, L::kTrustedCertFile);
    // m_bActive is still 0 here. A caller that saves this record again must set it first, or the
    // save writes Active as 0 and the mailbox's number counts as free.
    return settings;
}

SaveResult SaveMailboxSettings(IProfileStore& store, IPasswordProtector& protector,
                               const std::string& strSection, const MailboxSettings& settings) {
    // Both passwords are prepared before the first write to the section. If either is refused, the
    // section stays as it was, instead of holding new settings beside an old password.
    const std::optional<std::string> password =
        StoredPassword(store, protector, strSection, L::kPassword, settings.m_strPassword,
                       settings.m_bPasswordUnreadable);
    const std::optional<std::string> smtpPassword =
        StoredSmtpPassword(store, protector, strSection, settings);
    if (!password || !smtpPassword) {
        return SaveResult::PasswordNotProtected;
    }
    const std::string& s = strSection;
    // A braced list is evaluated in order, which keeps the key order.
    const bool written[] = {
        store.WriteProfileString(s, L::kUsername, settings.m_strUsername),
        store.WriteProfileString(s, L::kPassword, *password),
        WriteNumber(store, s, L::kPollMinutes, settings.m_nPollMinutes),
        store.WriteProfileString(s, L::kHost, settings.m_strHost),
        WriteFlag(store, s, L::kRepeatChime, settings.m_bRepeatChime),
        WriteNumber(store, s, L::kPopHostPort, settings.m_nPopPort),
        store.WriteProfileString(s, L::kReturnEmail, settings.m_strReturnEmail),
        store.WriteProfileString(s, L::kReturnName, settings.m_strReturnName),
        store.WriteProfileString(s, L::kThisHost, settings.m_strThisHost),
        store.WriteProfileString(s, L::kSmtpHostName, settings.m_strSmtpHost),
        WriteNumber(store, s, L::kSmtpHostPort, settings.m_nSmtpPort),
        WriteFlag(store, s, L::kActive, settings.m_bActive),
        WriteFlag(store, s, L::kAutoCheckFlag, settings.m_bAutoCheck),
        store.WriteProfileString(s, L::kMailboxName, settings.m_strMailboxName),
        WriteFlag(store, s, L::kBeepFlag, settings.m_bBeep),
        store.WriteProfileInt(s, L::kPopSecurity, settings.m_nPopSecurity),
        store.WriteProfileInt(s, L::kSmtpSecurity, settings.m_nSmtpSecurity),
        WriteFlag(store, s, L::kSmtpAuthFlag, settings.m_bSmtpAuth),
        store.WriteProfileString(s, L::kSmtpUsername, settings.m_strSmtpUsername),
        store.WriteProfileString(s, L::kSmtpPassword, *smtpPassword),
        store.WriteProfileString(s, L::kTrustedCertFile, settings.m_strTrustedCertFile),
    };
    // All writes have been tried by now, since one failure does not stop the rest. WriteFailed can
    // therefore leave the section partly updated, and saving again writes all the keys anew.
    const bool bAllWritten = std::all_of(std::begin(written), std::end(written),
                                         [](bool bWritten) { return bWritten; });
    return bAllWritten ? SaveResult::Saved : SaveResult::WriteFailed;
}

bool IsMailboxActive(IProfileStore& store, const std::string& strSection) {
    // A section without the key reads as 0, so a mailbox that was never saved counts as inactive,
    // just like a deleted one.
    return store.GetProfileInt(strSection, L::kActive, 0) != 0;
}

std::string NextFreeMailboxNumber(IProfileStore& store) {
    // With nUsers at 3, sections 1 to 4 are tried: gaps left by deleted mailboxes are filled
    // first, and 4 is used when there are none. At 9999 the search stops there, because
    // ParseMailboxNumber would refuse 10000.
    const int nLast = std::min(ReadUsers(store) + 1, L::kMaxMailboxNumber);
    for (int i = 1; i <= nLast; ++i) {
        if (!IsMailboxActive(store, L::MailboxSection(i))) {
            return L::MailboxSection(i);
        }
    }
    // Callers must test for this text before using it as a section. ParseMailboxNumber refuses it,
    // so NoteMailboxSaved and NoteMailboxDeleted return false for it.
    return "error";
}

bool NoteMailboxSaved(IProfileStore& store, const std::string& strSection) {
    const std::optional<int> number = L::ParseMailboxNumber(strSection);
    if (!number) {
        return false;
    }
    // nUsers never goes down here: saving mailbox 2 while nUsers is 5 writes nothing and succeeds,
    // so mailboxes 3 to 5 stay within the bound.
    if (*number <= ReadUsers(store)) {
        return true;
    }
    return store.WriteProfileInt(L::kGlobal, L::kUsers, *number);
}

bool NoteMailboxDeleted(IProfileStore& store, const std::string& strSection) {
    const std::optional<int> number = L::ParseMailboxNumber(strSection);
    if (!number) {
        return false;
    }
    // A higher mailbox may still be in use, so the bound stays and the deleted number becomes a
    // gap for NextFreeMailboxNumber to fill.
    if (*number < ReadUsers(store)) {
        return true;
    }
    // The search starts below the deleted number, so that section's own Active value plays no
    // part. With nUsers at 5, deleting 5 while 4 is inactive and 3 active writes 3.
    for (int i = *number - 1; i >= 1; --i) {
        if (IsMailboxActive(store, L::MailboxSection(i))) {
            return store.WriteProfileInt(L::kGlobal, L::kUsers, i);
        }
    }
    return store.WriteProfileInt(L::kGlobal, L::kUsers, 0);
}

}  // namespace pelwick
