#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelwick {

// The names of the profile's sections and keys, so that every reader and
// writer spells them the same, and the rules for mailbox section names.
class CProfileLayout {
public:
    // Section of the application-wide values.
    static constexpr char kGlobal[] = "Global";
    static constexpr char kUsers[] = "nUsers";
    static constexpr char kIntroShown[] = "IntroShown";
    static constexpr char kSocketTimeoutSeconds[] = "SocketTimeoutSeconds";
    static constexpr char kKeyFileNoticeShown[] = "KeyFileNoticeShown";

    // Keys of a mailbox section.
    static constexpr char kMailboxName[] = "MailboxName";
    static constexpr char kUsername[] = "Username";
    static constexpr char kPassword[] = "Password";
    static constexpr char kHost[] = "Host";
    static constexpr char kPopHostPort[] = "PopHostPort";
    static constexpr char kPollMinutes[] = "PollMinutes";
    static constexpr char kAutoCheckFlag[] = "AutoCheckFlag";
    static constexpr char kRepeatChime[] = "RepeatChime";
    static constexpr char kBeepFlag[] = "BeepFlag";
    static constexpr char kReturnName[] = "ReturnName";
    static constexpr char kReturnEmail[] = "ReturnEmail";
    static constexpr char kThisHost[] = "ThisHost";
    static constexpr char kSmtpHostName[] = "SMTPHostName";
    static constexpr char kSmtpHostPort[] = "SMTPHostPort";
    static constexpr char kActive[] = "Active";
    static constexpr char kFilterTo[] = "FilterTo";
    static constexpr char kFilterFrom[] = "FilterFrom";
    static constexpr char kFilterSubject[] = "FilterSubject";
    static constexpr char kFilterReverseFlag[] = "FilterReverseFlag";
    // Connection security and SMTP sign-in; absent in older profiles, whose
    // defaults keep them working as they always did.
    static constexpr char kPopSecurity[] = "PopSecurity";
    static constexpr char kSmtpSecurity[] = "SMTPSecurity";
    static constexpr char kSmtpAuthFlag[] = "SMTPAuthFlag";
    static constexpr char kSmtpUsername[] = "SMTPUsername";
    static constexpr char kSmtpPassword[] = "SMTPPassword";
    static constexpr char kTrustedCertFile[] = "TrustedCertFile";

    // Highest mailbox number the numbering searches. Only ten mailboxes run
    // at a time; the bound keeps a hand-edited nUsers from making a search
    // run through billions of sections (or overflow).
    static constexpr int kMaxMailboxNumber = 9999;

    // The number a mailbox section names: decimal, no sign, no leading
    // zeros, 1 to kMaxMailboxNumber. Nothing for any other text.
    static std::optional<int> ParseMailboxNumber(std::string_view strSection);
    static std::string MailboxSection(int nNumber);
};

}  // namespace pelwick
