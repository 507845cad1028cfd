/*
 * Carries a mailbox's settings from the profile to the dialog's controls and back. Open reads the
 * section into m_fields, fills gaps with defaults and renders them as control values. Later calls
 * pass the controls in again, and TakeControls parses them into m_fields, which OnOk then checks,
 * completes and saves. Passwords never travel towards the controls; a stored one stays in m_fields
 * until the user types another. The section must be set before Open, and Open must run before the
 * other handlers, since they compare against what it showed.
 */
#include "config/CMailboxSettingsForm.h"

#include <charconv>
#include <climits>
#include <limits>

#include "config/CMailboxDefaults.h"
#include "config/CProfileLayout.h"
#include "config/CheckBoxState.h"
#include "config/SettingsMessages.h"
#include "tray/TrayMessages.h"

namespace pelwick {

namespace {

using L = CProfileLayout;
using Field = MailboxSettingsField;

constexpr std::uint32_t kMaxPort = 65535;
// The whole 32-bit range, so the limit test in TakeNumber can't refuse minutes; zero minutes is
// caught later by MissingEntry.
constexpr std::uint32_t kMaxMinutes = std::numeric_limits<std::uint32_t>::max();
// Stands for "key absent" in a read: no security choice is stored as it.
constexpr int kAbsentChoice = INT_MIN;

// The blanks the framework's number exchange allows around the digits.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Unsigned decimal with blanks or tabs around it; nothing for an empty
// text, a sign, any other character, or a number beyond 32 bits.
std::optional<std::uint32_t> ParseUnsigned(const std::string& strText) {
    std::size_t nBegin = 0, nEnd = strText.size();
    while (nBegin < nEnd && IsBlank(strText[nBegin])) ++nBegin;
    while (nEnd > nBegin && IsBlank(strText[nEnd - 1])) --nEnd;
    // The first character must be a digit, so "-5" and "+5" are refused before the conversion
    // starts.
    if (nBegin == nEnd || strText[nBegin] < '0' || strText[nBegin] > '9') return std::nullopt;
    std::uint32_t nValue = 0;
    const char* pEnd = strText.data() + nEnd;
    const auto [pStop, error] = std::from_chars(strText.data() + nBegin, pEnd, nValue);
    // The conversion must use up the whole trimmed text: " 995 " gives 995, "99x" stops at the x
    // and is refused, and "4294967296" is refused as out of range for 32 bits.
    if (error != std::errc{} || pStop != pEnd) return std::nullopt;
    return nValue;
}

// Replaces the first "%s" only, the 2 being its length; a pattern without one comes back
// unchanged.
std::string Substitute(const char* pPattern, const std::string& strValue) {
    std::string strText = pPattern;
    const std::size_t nAt = strText.find("%s");
    return nAt == std::string::npos ? strText : strText.replace(nAt, 2, strValue);
}

// A choice the program does not know runs as a plain connection, and is
// shown so.
std::int32_t ShownChoice(std::int32_t nValue) {
    return nValue >= CMailboxDefaults::kPlain && nValue <= CMailboxDefaults::kTls
               ? nValue
               : CMailboxDefaults::kPlain;
}

std::uint32_t ReadCount(IProfileStore& store, const std::string& strSection, const char* pKey,
                        int nDefault) {
    const int nValue = store.GetProfileInt(strSection, pKey, nDefault);
    // Negative stored numbers become 0 instead of wrapping to huge unsigned values.
    return nValue > 0 ? static_cast<std::uint32_t>(nValue) : 0;
}

// A stored port the agent cannot use (it takes it as 0) is shown as the
// default the agent uses instead.
std::uint32_t ReadPort(IProfileStore& store, const std::string& strSection, const char* pKey) {
    // A stored 70000 comes back as 0, which ApplyPortAndHost then replaces with the port of the
    // chosen security.
    const std::uint32_t nPort = ReadCount(store, strSection, pKey, 0);
    return nPort <= kMaxPort ? nPort : 0;
}

// Both port fields belong to the full form, so a message about them may need that form opened
// first.
bool IsAdvancedField(Field field) { return field != Field::PollMinutes; }

// Going from no security to TLS for POP3 turns "110" into "995", while "2110" stays. "0" means no
// port was chosen, so it follows too. Text that isn't a number is returned as typed and left for
// OK to refuse.
std::string FollowPort(const std::string& strPort, std::uint32_t nOldPort, std::uint32_t nNewPort) {
    const std::optional<std::uint32_t> nPort = ParseUnsigned(strPort);
    if (nPort && (*nPort == 0 || *nPort == nOldPort)) return std::to_string(nNewPort);
    return strPort;
}

// Without an edit, both the stored password and its unreadable mark survive. An edit replaces them
// even when the new text is empty, so clearing the POP3 password makes MissingEntry ask for one.
void TakePassword(const std::string& strTyped, bool bEdited, std::string& strPassword,
                  bool& bUnreadable) {
    if (!bEdited) return;
    strPassword = strTyped;
    bUnreadable = false;
}

// A new dialog's fields: every text empty, every number and flag 0, the
// mailbox active.
MailboxSettings EmptyFields() {
    MailboxSettings fields;
    fields.m_nPollMinutes = 0;
    fields.m_bAutoCheck = 0;
    fields.m_bActive = 1;
    return fields;
}

}  // namespace

CMailboxSettingsForm::CMailboxSettingsForm(IProfileStore& store, IPasswordProtector& protector,
                                           IUserInterface& ui)
    : m_store(store), m_protector(protector), m_ui(ui), m_fields(EmptyFields()) {}

// Defaults are applied before the controls are built, so the user sees the real port and SMTP host
// instead of 0 and an empty text.
CMailboxSettingsControls CMailboxSettingsForm::Open() {
    ReadFields();
    CMailboxDefaults::ApplyPortAndHost(m_fields);
    m_bAdvancedShown = true;
    // Toggling from the full form set just above leaves the short form, whatever was shown before.
    OnToggle();
    const CMailboxSettingsControls controls = ControlsOfFields();
    // Brings m_fields in line with what is displayed: a stored security of 7 becomes 0 and flags
    // become 0 or 1. No number can be refused here, as the texts were made from values already
    // within range, and the passwords stay because no edit is marked.
    TakeControls(controls);
    // These are the starting points for the port that follows a security change, so they hold the
    // displayed choice and not the raw stored one.
    m_nShownPopSecurity = controls.m_nPopSecurity;
    m_nShownSmtpSecurity = controls.m_nSmtpSecurity;
    return controls;
}

void CMailboxSettingsForm::ReadFields() {
    const std::string& s = m_strSection;
    MailboxSettings& f = m_fields;
    f.m_strUsername = m_store.GetProfileString(s, L::kUsername);
    f.m_bPasswordUnreadable = false;
    f.m_strPassword =
        ReadStoredPassword(m_store, m_protector, s, L::kPassword, f.m_bPasswordUnreadable);
    // An absent key gives the default, but a stored zero or negative value gives 0, which OK will
    // refuse.
    f.m_nPollMinutes = ReadCount(m_store, s, L::kPollMinutes, kDefaultPollMinutes);
    f.m_strHost = m_store.GetProfileString(s, L::kHost);
    f.m_bRepeatChime = m_store.GetProfileInt(s, L::kRepeatChime, 0);
    f.m_nPopPort = ReadPort(m_store, s, L::kPopHostPort);
    f.m_strReturnEmail = m_store.GetProfileString(s, L::kReturnEmail);
    f.m_strReturnName = m_store.GetProfileString(s, L::kReturnName);
    f.m_strThisHost = m_store.GetProfileString(s, L::kThisHost);
    f.m_strSmtpHost = m_store.GetProfileString(s, L::kSmtpHostName);
    f.m_nSmtpPort = ReadPort(m_store, s, L::kSmtpHostPort);
    f.m_bAutoCheck = m_store.GetProfileInt(s, L::kAutoCheckFlag, 1);
    f.m_strMailboxName = m_store.GetProfileString(s, L::kMailboxName);
    f.m_bBeep = m_store.GetProfileInt(s, L::kBeepFlag, 0);
    // Must come after the host and user name are read, because ReadSecurity looks at both to tell
    // a new section from an old one.
    ReadSecurity(m_store.GetProfileInt(s, L::kPopSecurity, kAbsentChoice));
    // A password that is stored but can't be read still counts as stored, so the placeholder says
    // so and the user isn't led to think it is gone.
    m_bPasswordStored = !f.m_strPassword.empty() || f.m_bPasswordUnreadable;
    m_bSmtpPasswordStored = !f.m_strSmtpPassword.empty() || f.m_bSmtpPasswordUnreadable;
}

// Only a section that names no account yet is new: one that does was set
// up before these settings existed and keeps working as it did.
void CMailboxSettingsForm::ReadSecurity(int nStoredPopSecurity) {
    const std::string& s = m_strSection;
    MailboxSettings& f = m_fields;
    const bool bAbsent = nStoredPopSecurity == kAbsentChoice;
    MailboxSettings defaults;
    // An empty section opens with POP3 over TLS, SMTP with STARTTLS and sign-in on, which Open
    // turns into ports 995 and 587. Otherwise the initial values of MailboxSettings stand in for
    // absent keys.
    if (bAbsent && f.m_strHost.empty() && f.m_strUsername.empty()) {
        CMailboxDefaults::ApplyNewMailboxSecurity(defaults);
    }
    f.m_nPopSecurity = bAbsent ? defaults.m_nPopSecurity : nStoredPopSecurity;
    // Each SMTP key has its own fallback, so a section that stores only some of them keeps those.
    f.m_nSmtpSecurity = m_store.GetProfileInt(s, L::kSmtpSecurity, defaults.m_nSmtpSecurity);
    f.m_bSmtpAuth = m_store.GetProfileInt(s, L::kSmtpAuthFlag, defaults.m_bSmtpAuth);
    f.m_strSmtpUsername = m_store.GetProfileString(s, L::kSmtpUsername);
    f.m_bSmtpPasswordUnreadable = false;
    f.m_strSmtpPassword =
        ReadStoredPassword(m_store, m_protector, s, L::kSmtpPassword, f.m_bSmtpPasswordUnreadable);
    f.m_strTrustedCertFile = m_store.GetProfileString(s, L::kTrustedCertFile);
}

// The password texts and their edited flags are left at their initial values on purpose; the
// dialog learns that a password exists only through the placeholders.
CMailboxSettingsControls CMailboxSettingsForm::ControlsOfFields() const {
    const MailboxSettings& f = m_fields;
    CMailboxSettingsControls c;
    c.m_strMailboxName = f.m_strMailboxName;
    c.m_strUsername = f.m_strUsername;
    c.m_strHost = f.m_strHost;
    c.m_strReturnName = f.m_strReturnName;
    c.m_strReturnEmail = f.m_strReturnEmail;
    c.m_strThisHost = f.m_strThisHost;
    c.m_bAutoCheck = CheckBoxShowsSet(f.m_bAutoCheck);
    c.m_bRepeatChime = CheckBoxShowsSet(f.m_bRepeatChime);
    c.m_strPollMinutes = std::to_string(f.m_nPollMinutes);
    c.m_bBeep = CheckBoxShowsSet(f.m_bBeep);
    c.m_strPopPort = std::to_string(f.m_nPopPort);
    c.m_strSmtpHost = f.m_strSmtpHost;
    c.m_strSmtpPort = std::to_string(f.m_nSmtpPort);
    c.m_nPopSecurity = ShownChoice(f.m_nPopSecurity);
    c.m_nSmtpSecurity = ShownChoice(f.m_nSmtpSecurity);
    c.m_bSmtpAuth = CheckBoxShowsSet(f.m_bSmtpAuth);
    c.m_strSmtpUsername = f.m_strSmtpUsername;
    c.m_strTrustedCertFile = f.m_strTrustedCertFile;
    return c;
}

// All or nothing: a refused number leaves every field as it was.
bool CMailboxSettingsForm::TakeControls(const CMailboxSettingsControls& c) {
    // Work happens on a copy, because a later number may be refused after an earlier one was
    // already written.
    MailboxSettings f = m_fields;
    // The chain stops at the first refusal, so the user gets one message at a time and
    // m_refusedField names the field it is about.
    if (!TakeNumber(c.m_strPollMinutes, Field::PollMinutes, kMaxMinutes, f.m_nPollMinutes) ||
        !TakeNumber(c.m_strPopPort, Field::PopPort, kMaxPort, f.m_nPopPort) ||
        !TakeNumber(c.m_strSmtpPort, Field::SmtpPort, kMaxPort, f.m_nSmtpPort)) {
        return false;
    }
    f.m_strMailboxName = c.m_strMailboxName;
    f.m_strUsername = c.m_strUsername;
    TakePassword(c.m_strPassword, c.m_bPasswordEdited, f.m_strPassword, f.m_bPasswordUnreadable);
    f.m_strHost = c.m_strHost;
    f.m_strReturnName = c.m_strReturnName;
    f.m_strReturnEmail = c.m_strReturnEmail;
    f.m_strThisHost = c.m_strThisHost;
    f.m_bAutoCheck = c.m_bAutoCheck ? 1 : 0;
    f.m_bRepeatChime = c.m_bRepeatChime ? 1 : 0;
    f.m_bBeep = c.m_bBeep ? 1 : 0;
    f.m_strSmtpHost = c.m_strSmtpHost;
    f.m_nPopSecurity = ShownChoice(c.m_nPopSecurity);
    f.m_nSmtpSecurity = ShownChoice(c.m_nSmtpSecurity);
    f.m_bSmtpAuth = c.m_bSmtpAuth ? 1 : 0;
    f.m_strSmtpUsername = c.m_strSmtpUsername;
    TakePassword(c.m_strSmtpPassword, c.m_bSmtpPasswordEdited, f.m_strSmtpPassword,
                 f.m_bSmtpPasswordUnreadable);
    f.m_strTrustedCertFile = c.m_strTrustedCertFile;
    // The only place where the controls' values reach m_fields; the remembered refusal is cleared
    // with it.
    m_fields = f;
    m_refusedField.reset();
    return true;
}

// On success stores the number in nValue; on refusal leaves nValue alone, records the field for
// the focus and tells the user.
bool CMailboxSettingsForm::TakeNumber(const std::string& strText, MailboxSettingsField field,
                                      std::uint32_t nMax, std::uint32_t& nValue) {
    const std::optional<std::uint32_t> nNumber = ParseUnsigned(strText);
    if (nNumber && *nNumber <= nMax) {
        nValue = *nNumber;
        return true;
    }
    m_refusedField = field;
    // The user must see the field the message is about.
    if (IsAdvancedField(field) && !m_bAdvancedShown) OnToggle();
    // A port of "70000" parses but exceeds the limit and gets the range message. "abc" and
    // "4294967296" don't parse at all and get the other one.
    Tell(nNumber ? kPortOutOfRange : kNotANumber, MessageIcon::Exclamation);
    return false;
}

void CMailboxSettingsForm::OnToggle() { m_bAdvancedShown = !m_bAdvancedShown; }

bool CMailboxSettingsForm::OnAutoCheck(const CMailboxSettingsControls& controls) {
    // The result is not needed: a refused number has already been reported and changed no field,
    // and the returned state depends on the check box alone.
    TakeControls(controls);
    return CheckingControlsEnabled(controls);
}

bool CMailboxSettingsForm::CheckingControlsEnabled(const CMailboxSettingsControls& controls) {
    return controls.m_bAutoCheck;
}

bool CMailboxSettingsForm::SmtpAccountEnabled(const CMailboxSettingsControls& controls) {
    return controls.m_bSmtpAuth;
}

// Returns the message for the first gap in the order the checks stand, or null when nothing is
// missing. It reads m_fields, so the controls must have been taken first. Ports and the SMTP host
// aren't checked, since ApplyPortAndHost can fill them.
const char* CMailboxSettingsForm::MissingEntry() const {
    const MailboxSettings& f = m_fields;
    if (f.m_strUsername.empty()) return kNeedUsername;
    // An unreadable stored password is still there; the save keeps it.
    if (f.m_strPassword.empty() && !f.m_bPasswordUnreadable) return kNeedPassword;
    if (f.m_strHost.empty()) return kNeedHost;
    // "0" is a valid number to TakeNumber, so it has to be refused here, even when automatic
    // checking is off.
    if (f.m_nPollMinutes == 0) return kNeedMinutes;
    return nullptr;
}

// With a section called "3" the name offered is "Pelwick3". Cancel returns false and leaves the
// name empty, so the dialog stays open for the user to type one.
bool CMailboxSettingsForm::AcceptAutomaticName() {
    const std::string strName = Substitute(kNamePattern, m_strSection);
    if (m_ui.MessageBox(Substitute(kNamingQuestion, strName), kNamingCaption,
                        MessageButtons::OkCancel, MessageIcon::Question) != MessageAnswer::Ok) {
        return false;
    }
    // Only the field changes, not the controls. If the save then fails and the name control is
    // still empty, the next OK takes the empty name again and repeats the question.
    m_fields.m_strMailboxName = strName;
    return true;
}

// The order matters: the checks need the controls' values in m_fields, and the naming question is
// asked only once nothing else is missing.
FormOutcome CMailboxSettingsForm::OnOk(const CMailboxSettingsControls& controls) {
    if (!TakeControls(controls)) return FormOutcome::StayOpen;
    if (const char* pMissing = MissingEntry()) {
        Tell(pMissing, MessageIcon::Exclamation);
        return FormOutcome::StayOpen;
    }
    if (m_fields.m_strMailboxName.empty() && !AcceptAutomaticName()) return FormOutcome::StayOpen;
    // Needed again although Open did it, because the user may have typed port 0 or emptied the
    // SMTP host. Port 0 with TLS is saved as 995 for POP3.
    CMailboxDefaults::ApplyPortAndHost(m_fields);
    return Save(1);
}

FormOutcome CMailboxSettingsForm::OnDelete() {
    if (m_ui.MessageBox(kDeleteQuestion, kDeleteCaption, MessageButtons::OkCancel,
                        MessageIcon::Question) != MessageAnswer::Ok) {
        return FormOutcome::StayOpen;
    }
    // Deleting is a save of the same record with the active flag at 0, without the checks OK
    // makes, so an incomplete mailbox can be deleted too.
    return Save(0);
}

FormOutcome CMailboxSettingsForm::Save(std::int32_t bActive) {
    // The flag is set on a copy, so IsMailboxActive keeps its old answer when the save fails.
    MailboxSettings record = m_fields;
    record.m_bActive = bActive;
    const SaveResult result = SaveMailboxSettings(m_store, m_protector, m_strSection, record);
    // Returns before the user count is touched, and with a message of its own, as the cause is the
    // password and not the profile.
    if (result == SaveResult::PasswordNotProtected) {
        Tell(kPasswordNotProtected, MessageIcon::Exclamation);
        return FormOutcome::StayOpen;
    }
    // A save that failed part-way may still have made the mailbox active,
    // and nUsers must then reach it; a deletion that may not have cleared
    // Active must not lower nUsers below it.
    if (bActive != 0) {
        NoteMailboxSaved(m_store, m_strSection);
    } else if (result == SaveResult::Saved) {
        NoteMailboxDeleted(m_store, m_strSection);
    }
    if (result != SaveResult::Saved) {
        Tell(kSettingsNotWritten, MessageIcon::Exclamation);
        return FormOutcome::StayOpen;
    }
    // Reached only after a full save, so the flag in m_fields matches what was stored.
    m_fields.m_bActive = bActive;
    return FormOutcome::Close;
}

// Gives the new port text without changing m_fields; the dialog must put it in the control for OK
// to take it. The remembered choice moves on with each call, so going from none to TLS and then to
// STLS turns "110" into "995" and back into "110".
std::string CMailboxSettingsForm::OnPopSecurityChanged(const CMailboxSettingsControls& controls) {
    const std::int32_t nOld = m_nShownPopSecurity;
    m_nShownPopSecurity = ShownChoice(controls.m_nPopSecurity);
    return FollowPort(controls.m_strPopPort, CMailboxDefaults::PopPort(nOld),
                      CMailboxDefaults::PopPort(m_nShownPopSecurity));
}

// Works as for POP3, but each of the three choices has its own port: 25, 587 and 465.
std::string CMailboxSettingsForm::OnSmtpSecurityChanged(const CMailboxSettingsControls& controls) {
    const std::int32_t nOld = m_nShownSmtpSecurity;
    m_nShownSmtpSecurity = ShownChoice(controls.m_nSmtpSecurity);
    return FollowPort(controls.m_strSmtpPort, CMailboxDefaults::SmtpPort(nOld),
                      CMailboxDefaults::SmtpPort(m_nShownSmtpSecurity));
}

const char* CMailboxSettingsForm::PasswordPlaceholder(
    const CMailboxSettingsControls& controls) const {
    // The hint goes away with the first edit, since the stored password will then be replaced at
    // OK.
    return m_bPasswordStored && !controls.m_bPasswordEdited ? kStoredPlaceholder : "";
}

const char* CMailboxSettingsForm::SmtpPasswordPlaceholder(
    const CMailboxSettingsControls& controls) const {
    // With no stored SMTP password, or once it is edited, the hint names the POP3 password
    // instead, even if one was stored before.
    return m_bSmtpPasswordStored && !controls.m_bSmtpPasswordEdited ? kStoredPlaceholder
                                                                    : kPopPasswordPlaceholder;
}

void CMailboxSettingsForm::Tell(const std::string& strText, MessageIcon icon) {
    m_ui.MessageBox(strText, kApplicationTitle, MessageButtons::Ok, icon);
}

}  // namespace pelwick
