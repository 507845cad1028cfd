#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/CMailboxSettingsControls.h"
#include "config/FormOutcome.h"
#include "config/MailboxSettings.h"
#include "platform/IPasswordProtector.h"
#include "platform/IProfileStore.h"
#include "platform/IUserInterface.h"

namespace pelwick {

// The mailbox settings dialog without its widgets: the fields of one
// mailbox section, the short and full forms, and what opening, OK, Delete
// Mailbox and "Check Mailbox Automatically" do. The fields take the
// controls' values only at the end of opening, at each click on "Check
// Mailbox Automatically" and at OK; Delete Mailbox saves them as they stand.
class CMailboxSettingsForm {
public:
    static constexpr char kAdvancedText[] = "&Advanced >>>";
    static constexpr char kStandardText[] = "&Standard <<<";
    static constexpr char kNeedUsername[] = "Please enter a username";
    static constexpr char kNeedPassword[] = "Please enter a password";
    static constexpr char kNeedHost[] = "Please enter a POP mail host";
    static constexpr char kNeedMinutes[] = "Please enter a time between mailbox checks";
    static constexpr char kNotANumber[] = "Please enter a positive integer.";
    static constexpr char kPortOutOfRange[] = "Please enter an integer between 0 and 65535.";
    static constexpr char kNamingCaption[] = "Automatic Mailbox Naming";
    static constexpr char kNamingQuestion[] =
        "Since you didn't name the mailbox, it will be named %s";
    static constexpr char kNamePattern[] = "Pelwick%s";
    static constexpr char kDeleteQuestion[] = "Are you sure you want to delete this mailbox?";
    static constexpr char kDeleteCaption[] = "Check delete";
    static constexpr char kStoredPlaceholder[] = "(stored)";
    static constexpr char kPopUsernamePlaceholder[] = "(the POP3 user name)";
    static constexpr char kPopPasswordPlaceholder[] = "(the POP3 password)";

    CMailboxSettingsForm(IProfileStore& store, IPasswordProtector& protector, IUserInterface& ui);

    void SetMailboxSection(std::string strSection) { m_strSection = std::move(strSection); }
    const std::string& MailboxSection() const { return m_strSection; }

    // Reads the section, applies the defaults and gives what the controls
    // show; the form is then short.
    CMailboxSettingsControls Open();

    void OnToggle();
    bool IsAdvancedShown() const { return m_bAdvancedShown; }
    const char* ToggleText() const { return m_bAdvancedShown ? kStandardText : kAdvancedText; }

    // A click on "Check Mailbox Automatically"; true when the checking
    // controls are to be enabled.
    bool OnAutoCheck(const CMailboxSettingsControls& controls);
    static bool CheckingControlsEnabled(const CMailboxSettingsControls& controls);
    static bool SmtpAccountEnabled(const CMailboxSettingsControls& controls);

    FormOutcome OnOk(const CMailboxSettingsControls& controls);
    FormOutcome OnDelete();

    // The port text to show after a security choice changed: a port left at
    // the old choice's port follows to the new one's, a port of the user's
    // own stays.
    std::string OnPopSecurityChanged(const CMailboxSettingsControls& controls);
    std::string OnSmtpSecurityChanged(const CMailboxSettingsControls& controls);

    const char* PasswordPlaceholder(const CMailboxSettingsControls& controls) const;
    const char* SmtpPasswordPlaceholder(const CMailboxSettingsControls& controls) const;

    // The control whose text was last refused, for the focus.
    std::optional<MailboxSettingsField> RefusedField() const { return m_refusedField; }
    // After OK: true when the mailbox was saved, false when it was deleted.
    bool IsMailboxActive() const { return m_fields.m_bActive != 0; }
    const MailboxSettings& Fields() const { return m_fields; }

private:
    void ReadFields();
    void ReadSecurity(int nStoredPopSecurity);
    CMailboxSettingsControls ControlsOfFields() const;
    bool TakeControls(const CMailboxSettingsControls& controls);
    bool TakeNumber(const std::string& strText, MailboxSettingsField field, std::uint32_t nMax,
                    std::uint32_t& nValue);
    const char* MissingEntry() const;
    bool AcceptAutomaticName();
    FormOutcome Save(std::int32_t bActive);
    void Tell(const std::string& strText, MessageIcon icon);

    IProfileStore& m_store;
    IPasswordProtector& m_protector;
    IUserInterface& m_ui;
    std::string m_strSection;
    MailboxSettings m_fields;
    bool m_bAdvancedShown = false;
    bool m_bPasswordStored = false;
    bool m_bSmtpPasswordStored = false;
    std::int32_t m_nShownPopSecurity = 0;
    std::int32_t m_nShownSmtpSecurity = 0;
    std::optional<MailboxSettingsField> m_refusedField;
};

}  // namespace pelwick
