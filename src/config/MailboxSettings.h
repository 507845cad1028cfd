#pragma once

#include <cstdint>
#include <string>

#include "platform/IPasswordProtector.h"
#include "platform/IProfileStore.h"

namespace pelwick {

// Poll interval of a section that names none (or names one below a minute).
inline constexpr std::uint32_t kDefaultPollMinutes = 10;

// The values of one mailbox's profile section. A default record holds the
// profile's defaults, so an absent section reads as MailboxSettings{}.
struct MailboxSettings {
    std::string m_strMailboxName;
    std::string m_strUsername;
    std::string m_strPassword;  // in clear, in memory only
    std::string m_strHost;
    std::uint32_t m_nPopPort = 0;
    std::uint32_t m_nPollMinutes = kDefaultPollMinutes;
    // Flags keep the stored integer: the agent takes any non-zero as set,
    // the settings dialog shows values outside 0..2 as cleared.
    std::int32_t m_bAutoCheck = 1;
    std::int32_t m_bRepeatChime = 0;
    std::int32_t m_bBeep = 0;
    std::string m_strReturnName;
    std::string m_strReturnEmail;
    std::string m_strThisHost;
    std::string m_strSmtpHost;
    std::uint32_t m_nSmtpPort = 0;
    std::int32_t m_bActive = 0;
    std::string m_strFilterTo;
    std::string m_strFilterFrom;
    std::string m_strFilterSubject;
    std::int32_t m_bFilterReverse = 0;
    // 0 none, 1 STLS upgrade, 2 TLS from the first byte.
    std::int32_t m_nPopSecurity = 0;
    // 0 none, 1 STARTTLS, 2 TLS from the first byte.
    std::int32_t m_nSmtpSecurity = 0;
    std::int32_t m_bSmtpAuth = 0;
    // Empty: the POP3 user name and password are used.
    std::string m_strSmtpUsername;
    std::string m_strSmtpPassword;  // in clear, in memory only
    std::string m_strTrustedCertFile;
    // Set at load when the password is stored protected but could not be
    // opened (keyring away, key file lost). While the password is still
    // empty, a save keeps the stored form rather than wiping it.
    bool m_bPasswordUnreadable = false;
    bool m_bSmtpPasswordUnreadable = false;
};

enum class SaveResult {
    Saved,
    // Nothing was written: the password could not be protected, and its
    // clear text is never stored instead.
    PasswordNotProtected,
    // The store refused at least one write.
    WriteFailed,
};

// Reads the section with the profile's defaults, keys in the order
// Username, Password, PollMinutes, Host, RepeatChime, PopHostPort,
// ReturnEmail, ReturnName, SMTPHostName, SMTPHostPort, ThisHost, FilterTo,
// FilterFrom, FilterSubject, FilterReverseFlag, AutoCheckFlag, MailboxName,
// BeepFlag, then the security keys PopSecurity, SMTPSecurity, SMTPAuthFlag,
// SMTPUsername, SMTPPassword, TrustedCertFile. Active is not read (m_bActive keeps its default 0): ask
// IsMailboxActive. A plain (unprotected) password is taken as it is.
MailboxSettings LoadMailboxSettings(IProfileStore& store, IPasswordProtector& protector,
                                    const std::string& strSection);

// The clear password stored under (section, key): a protected form opened,
// or a plain one as earlier versions wrote it. Sets bUnreadable (and gives
// an empty text) when a protected form cannot be opened.
std::string ReadStoredPassword(IProfileStore& store, IPasswordProtector& protector,
                               const std::string& strSection, const char* pKey,
                               bool& bUnreadable);

// Writes the fifteen keys the settings dialog owns, in the order Username,
// Password, PollMinutes, Host, RepeatChime, PopHostPort, ReturnEmail,
// ReturnName, ThisHost, SMTPHostName, SMTPHostPort, Active, AutoCheckFlag,
// MailboxName, BeepFlag, then the six security keys; never the filter keys. The password is always
// written in protected form.
SaveResult SaveMailboxSettings(IProfileStore& store, IPasswordProtector& protector,
                               const std::string& strSection, const MailboxSettings& settings);

// True when the section's Active value is non-zero.
bool IsMailboxActive(IProfileStore& store, const std::string& strSection);

// The lowest mailbox number from 1 to nUsers + 1 whose section is not
// active, as section text, or "error" when all are.
std::string NextFreeMailboxNumber(IProfileStore& store);

// After a save: raises nUsers to the mailbox's number when it is higher.
// False when the section is not a mailbox number or the write failed.
bool NoteMailboxSaved(IProfileStore& store, const std::string& strSection);

// After a mailbox was made inactive: when it was the highest, lowers
// nUsers to the highest active mailbox below it (0 when none is).
// False when the section is not a mailbox number or the write failed.
bool NoteMailboxDeleted(IProfileStore& store, const std::string& strSection);

}  // namespace pelwick
