/*
 * Carries out one command per call to Run, which picks a handler by the first word and passes it
 * the remaining words. The handlers check their arguments first, then resolve the mailbox number
 * to an active profile section and work through a CCliMailbox, whose checks run on a worker and
 * must be waited for before results are read. List, show and delete each scan the mailbox afresh,
 * so a row number refers to that scan and not to an earlier listing. Config alone works on the
 * stored settings without opening a session.
 */
#include "app/CCli.h"

#include <charconv>
#include <istream>
#include <ostream>

#include "app/CCliMailbox.h"
#include "app/CMailboxKeyEditor.h"
#include "config/CProfileLayout.h"
#include "mail/ServerText.h"

namespace pelwick {

namespace {

constexpr char kUsage[] =
    "usage: pelwick-cli check [N]\n"
    "       pelwick-cli list N\n"
    "       pelwick-cli show N ROW\n"
    "       pelwick-cli delete N ROW\n"
    "       pelwick-cli send N --to ADDR [--cc ADDR] --subject TEXT   (body on standard input)\n"
    "       pelwick-cli config N KEY=VALUE ... [--password-stdin] [--smtp-password-stdin]\n"
    "       (passwords are read from standard input, one line each, POP3 first)\n"
    "N is a mailbox number, ROW a line of 'list' counted from 1.\n";

// Accepts the text only if the whole of it is a number of 1 or more that fits an int. "12" gives
// 12, while "", "0", "-3", "+3", "3x" and a number too large for int give nothing.
std::optional<int> ParsePositive(const std::string& strText) {
    int nValue = 0;
    const char* pEnd = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pEnd, nValue);
    if (strText.empty() || result.ec != std::errc() || result.ptr != pEnd || nValue < 1) {
        return std::nullopt;
    }
    return nValue;
}

}  // namespace

int CCli::Run(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("");
    const std::string& strCommand = args[0];
    // Drops the command word, so in the handlers args[0] is the mailbox number.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (strCommand == "check") return Check(rest);
    if (strCommand == "list") return List(rest);
    if (strCommand == "show") return Show(rest);
    if (strCommand == "delete") return Delete(rest);
    if (strCommand == "send") return Send(rest);
    if (strCommand == "config") return Config(rest);
    if (strCommand == "help" || strCommand == "--help") {
        m_services.out << kUsage;
        return 0;
    }
    return Usage("unknown command '" + MakeDisplaySafe(strCommand) + "'");
}

// Writes to the error stream and returns the exit code for misuse, so handlers can return its
// result directly. The problem text is printed as it is: callers pass anything the user typed
// through MakeDisplaySafe first. An empty problem prints the usage alone.
int CCli::Usage(const std::string& strProblem) {
    if (!strProblem.empty()) m_services.err << "pelwick-cli: " << strProblem << "\n";
    m_services.err << kUsage;
    return 2;
}

std::vector<std::string> CCli::ActiveMailboxes() {
    std::vector<std::string> sections;
    const int nUsers = m_services.store.GetProfileInt(CProfileLayout::kGlobal,
                                                      CProfileLayout::kUsers, 0);
    // The stored count is only an upper bound for the search, so it is cut to the highest valid
    // number. A count of 0 or less gives an empty list.
    const int nLast = std::min(nUsers, CProfileLayout::kMaxMailboxNumber);
    // The limit of 10 applies to active mailboxes found, not to numbers tried. If 2 and 5 are
    // inactive and at least 12 numbers are in range, the result is 1, 3, 4 and 6 to 12.
    for (int i = 1; i <= nLast && static_cast<int>(sections.size()) < kMaxMailboxes; ++i) {
        const std::string strSection = CProfileLayout::MailboxSection(i);
        if (IsMailboxActive(m_services.store, strSection)) sections.push_back(strSection);
    }
    return sections;
}

std::optional<std::string> CCli::ActiveMailbox(const std::string& strNumber) {
    const auto nNumber = CProfileLayout::ParseMailboxNumber(strNumber);
    // The number is tested first because *nNumber may only be read when parsing succeeded. A
    // malformed number and an inactive mailbox get the same message.
    if (!nNumber || !IsMailboxActive(m_services.store, CProfileLayout::MailboxSection(*nNumber))) {
        m_services.err << "pelwick-cli: mailbox '" << MakeDisplaySafe(strNumber)
                       << "' is not set up; see pelwick-cli config\n";
        return std::nullopt;
    }
    return CProfileLayout::MailboxSection(*nNumber);
}

int CCli::Check(const std::vector<std::string>& args) {
    if (args.size() > 1) return Usage("check takes at most one mailbox number");
    std::vector<std::string> sections;
    if (args.empty()) {
        sections = ActiveMailboxes();
        if (sections.empty()) {
            m_services.err << "pelwick-cli: no mailbox is set up yet; add one with "
                              "pelwick-cli config 1 Host=... Username=... --password-stdin\n";
            return 1;
        }
    } else {
        const auto section = ActiveMailbox(args[0]);
        if (!section) return 1;
        sections.push_back(*section);
    }
    // All at once, as the tray does: the host locks keep one host's apart.
    std::vector<std::unique_ptr<CCliMailbox>> mailboxes;
    for (const auto& strSection : sections) {
        mailboxes.push_back(std::make_unique<CCliMailbox>(m_services, strSection));
        mailboxes.back()->StartCheck();
    }
    bool bAllAnswered = true;
    // A second loop, so that waiting for one mailbox doesn't delay the start of the next. Lines
    // come out in mailbox order whichever check ends first, and a failure doesn't stop the rest:
    // if the second of three fails, three lines are printed and the exit code is 1.
    for (auto& pMailbox : mailboxes) {
        pMailbox->Wait();
        m_services.out << pMailbox->TooltipLine() << "\n";
        bAllAnswered = bAllAnswered && !pMailbox->InError();
    }
    return bAllAnswered ? 0 : 1;
}

bool CCli::CheckWithScan(CCliMailbox& mailbox) {
    // The rescan has to be requested before the check starts, since that check is the one to carry
    // it out, and the error state is read only after Wait, when the worker has finished.
    mailbox.Session().RequestRescan();
    mailbox.StartCheck();
    mailbox.Wait();
    if (!mailbox.InError()) return true;
    m_services.err << "pelwick-cli: " << mailbox.TooltipLine() << "\n";
    return false;
}

int CCli::List(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage("list takes one mailbox number");
    const auto section = ActiveMailbox(args[0]);
    if (!section) return 1;
    CCliMailbox mailbox(m_services, *section);
    if (!CheckWithScan(mailbox)) return 1;
    for (const CMsgHeader& header : *mailbox.Session().GetVisibleHeaders()) {
        // Sender and subject come from the mail, so the finished line goes through MakeDisplaySafe
        // as a whole. Sender Ann, subject Hi and size 120 print as "Ann-Hi (120)". No row number
        // is printed; the user counts the lines.
        m_services.out << MakeDisplaySafe(header.m_strFrom + "-" + header.m_strSubject + " (" +
                                          std::to_string(header.m_nSize) + ")")
                       << "\n";
    }
    return 0;
}

// Needs a mailbox that has been scanned, as it counts the same visible headers that List prints.
// With 3 rows, "1" gives index 0 and "3" gives 2, while "0" and "4" are reported and give nothing.
std::optional<int> CCli::Row(const std::string& strRow, CCliMailbox& mailbox) {
    const auto nRow = ParsePositive(strRow);
    const auto nRows = mailbox.Session().GetVisibleHeaders()->size();
    if (!nRow || static_cast<std::size_t>(*nRow) > nRows) {
        m_services.err << "pelwick-cli: no message at row '" << MakeDisplaySafe(strRow)
                       << "'; the list has " << nRows << " rows\n";
        return std::nullopt;
    }
    return *nRow - 1;
}

// Reads args[0] and args[1] unchecked, so callers must have made sure of two arguments. nRow is
// set only on success, and it is an index into the headers held by the returned mailbox's session,
// so the two must be used together.
std::unique_ptr<CCliMailbox> CCli::ScannedMailbox(const std::vector<std::string>& args,
                                                 int& nRow) {
    const auto section = ActiveMailbox(args[0]);
    if (!section) return nullptr;
    auto pMailbox = std::make_unique<CCliMailbox>(m_services, *section);
    if (!CheckWithScan(*pMailbox)) return nullptr;
    const auto row = Row(args[1], *pMailbox);
    if (!row) return nullptr;
    nRow = *row;
    return pMailbox;
}

int CCli::Show(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("show takes a mailbox number and a row");
    int nRow = 0;
    const auto pMailbox = ScannedMailbox(args, nRow);
    if (!pMailbox) return 1;
    CCliMailbox& mailbox = *pMailbox;
    CMailMessage message;
    if (!mailbox.Session().RetrieveMessage(nRow, &message)) {
        m_services.err << "Couldn't get mail message\n";
        // Retrieval can fail without the agent being in error, so the tooltip line is added only
        // when it has an error to tell.
        if (mailbox.InError()) m_services.err << mailbox.TooltipLine() << "\n";
        return 1;
    }
    std::size_t nStart = 0;
    // Cuts the text at each CR LF and writes a plain newline instead, so the line ends are not
    // part of what is made displayable. For "a\r\nb\r\n" the ends found are 1 and 4, and the
    // starts are 0 and 3.
    for (std::size_t nEnd; (nEnd = message.m_strText.find("\r\n", nStart)) != std::string::npos;
         nStart = nEnd + 2) {
        m_services.out << MakeDisplaySafeKeepingTabs(
                              std::string_view(message.m_strText).substr(nStart, nEnd - nStart))
                       << "\n";
    }
    return 0;
}

int CCli::Delete(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("delete takes a mailbox number and a row");
    int nRow = 0;
    const auto pMailbox = ScannedMailbox(args, nRow);
    if (!pMailbox) return 1;
    CCliMailbox& mailbox = *pMailbox;
    // The result is kept before the wait because the check that follows has its own outcome: zero
    // here means that nothing was deleted, whatever that check reports.
    const int nDeleted = mailbox.Session().DeleteMessage(nRow);
    mailbox.Wait();  // the check the deletion started
    if (!nDeleted) {
        m_services.out << "Error: Message was not deleted!\n";
        if (mailbox.InError()) m_services.err << mailbox.TooltipLine() << "\n";
        return 1;
    }
    m_services.out << "Message Deleted\n";
    return 0;
}

int CCli::Send(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("send takes a mailbox number");
    CMailMessage message;
    bool bHasTo = false, bHasSubject = false;
    // Options come in pairs after the mailbox number, so i stands on option names: 1, 3, 5. The
    // word after a name is taken as its value even if it begins with "--", and a repeated option
    // replaces the earlier value.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage("'" + MakeDisplaySafe(args[i]) + "' needs a value");
        if (args[i] == "--to") {
            message.m_header.m_strTo = args[i + 1];
            bHasTo = true;
        } else if (args[i] == "--cc") {
            message.m_header.m_strCc = args[i + 1];
        } else if (args[i] == "--subject") {
            message.m_header.m_strSubject = args[i + 1];
            bHasSubject = true;
        } else {
            return Usage("unknown option '" + MakeDisplaySafe(args[i]) + "'");
        }
    }
    // The flags record that an option was given, not what it holds, so an empty subject is
    // accepted when it is passed explicitly.
    if (!bHasTo || !bHasSubject) return Usage("send needs --to and --subject");
    const auto section = ActiveMailbox(args[0]);
    if (!section) return 1;
    CCliMailbox mailbox(m_services, *section);
    message.m_header.m_strFrom = "<" + mailbox.Session().GetReturnEmail() + ">";
    // The body is read only once the arguments and the mailbox are known to be good. Lines are
    // rebuilt with CR LF whatever they ended with, and the last one gets it even if the input had
    // no final newline. Empty input gives an empty body.
    for (std::string strLine; std::getline(m_services.in, strLine);) {
        // Without this, input that already has CR LF would end up with two CRs on each line.
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        message.m_strText += strLine + "\r\n";
    }
    if (!mailbox.Session().SendMail(message)) {
        m_services.err << "Message was not sent!\n";
        if (mailbox.InError()) m_services.err << mailbox.TooltipLine() << "\n";
        return 1;
    }
    m_services.out << "Message sent\n";
    return 0;
}

// Fails only when no line can be read. An empty line counts as an empty password and succeeds.
bool CCli::ReadPassword(std::string& strPassword) {
    if (!std::getline(m_services.in, strPassword)) return false;
    if (!strPassword.empty() && strPassword.back() == '\r') strPassword.pop_back();
    return true;
}

int CCli::Config(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("config takes a mailbox number");
    const auto nNumber = CProfileLayout::ParseMailboxNumber(args[0]);
    if (!nNumber) return Usage("'" + MakeDisplaySafe(args[0]) + "' is not a mailbox number");
    const std::string strSection = CProfileLayout::MailboxSection(*nNumber);
    // The edits start from the stored values, so settings not named keep what they had. They are
    // made on this copy, so a bad argument anywhere in the list returns before anything is saved.
    MailboxSettings settings = LoadMailboxSettings(m_services.store, m_services.protector, strSection);
    std::vector<std::string> filterKeys;
    bool bPasswordFromStdin = false, bSmtpPasswordFromStdin = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--password-stdin" || args[i] == "--smtp-password-stdin") {
            (args[i] == "--password-stdin" ? bPasswordFromStdin : bSmtpPasswordFromStdin) = true;
            continue;
        }
        const std::string strProblem = CMailboxKeyEditor::Apply(args[i], settings);
        if (!strProblem.empty()) return Usage(MakeDisplaySafe(strProblem));
        // Apply has succeeded here, so the text is known to contain '='.
        const std::string strKey = args[i].substr(0, args[i].find('='));
        if (CMailboxKeyEditor::IsFilterKey(strKey)) filterKeys.push_back(strKey);
    }
    // Reading waits until all arguments are parsed, so the POP3 password is the first line
    // whatever the order of the two switches. If the first read fails, the second isn't tried.
    if ((bPasswordFromStdin && !ReadPassword(settings.m_strPassword)) ||
        (bSmtpPasswordFromStdin && !ReadPassword(settings.m_strSmtpPassword))) {
        m_services.err << "pelwick-cli: no password on standard input; nothing was changed\n";
        return 1;
    }
    // Runs after all edits, so that the defaults are worked out from the final values.
    CMailboxKeyEditor::ApplySaveDefaults(settings);
    settings.m_bActive = 1;
    const SaveResult result = SaveMailboxSettings(m_services.store, m_services.protector,
                                                  strSection, settings);
    // Returns before the mailbox is noted as saved and before any filter key is written, which
    // keeps the "nothing was saved" message true.
    if (result == SaveResult::PasswordNotProtected) {
        m_services.err << "pelwick-cli: the password could not be stored protected, so nothing "
                          "was saved; start the desktop keyring and try again\n";
        return 1;
    }
    NoteMailboxSaved(m_services.store, strSection);
    // The filter keys are written as the filter dialog writes them.
    using L = CProfileLayout;
    // Goes through only the filter keys named in this call. A key given twice is written twice
    // with the same final value, as the values come from settings.
    for (const auto& strKey : filterKeys) {
        if (strKey == L::kFilterReverseFlag) {
            m_services.store.WriteProfileInt(strSection, strKey, settings.m_bFilterReverse);
        } else {
            // The last branch takes whatever is left as the subject filter. This relies on
            // IsFilterKey accepting just these three text keys and the reverse flag, so a key
            // added there needs a branch here too.
            const std::string& strValue = strKey == L::kFilterTo     ? settings.m_strFilterTo
                                          : strKey == L::kFilterFrom ? settings.m_strFilterFrom
                                                                     : settings.m_strFilterSubject;
            m_services.store.WriteProfileString(strSection, strKey, strValue);
        }
    }
    if (result == SaveResult::WriteFailed) {
        m_services.err << "pelwick-cli: the profile could not be written; check that its folder "
                          "is writable\n";
        return 1;
    }
    return 0;
}

}  // namespace pelwick
