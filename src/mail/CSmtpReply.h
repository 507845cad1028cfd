#pragma once

#include <string>
#include <vector>

namespace pelwick {

// One whole SMTP reply as the server sent it: every line of a multi-line
// reply, each without its line end. The lines are untrusted server text.
struct CSmtpReply {
    enum class Outcome {
        kComplete,    // the last line arrived
        kNoResponse,  // a receive failed or the server closed first
        kTooLong,     // past a limit of the reader
    };

    Outcome m_eOutcome = Outcome::kNoResponse;
    std::vector<std::string> m_lines;

    // 2xx (done) and 3xx (go on, as after DATA) let the transaction go on;
    // anything else, 4xx and 5xx or text that is no reply at all, stops it.
    bool IsPositive() const {
        if (m_eOutcome != Outcome::kComplete || m_lines.empty() || m_lines.back().empty()) {
            return false;
        }
        const char chClass = m_lines.back()[0];
        return chClass == '2' || chClass == '3';
    }

    std::string FirstLine() const { return m_lines.empty() ? std::string() : m_lines.front(); }
};

}  // namespace pelwick
