#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/IPasswordProtector.h"

namespace QKeychain {
class Job;
}

namespace pelwick {

// Keeps passwords in the desktop keyring (Secret Service, KWallet, the
// Windows credential store) under the service "pelwick" and the entry name
// "<section>/<key>". The profile holds only "keyring:<section>/<key>",
// naming the entry. Each call waits for the keyring in a local event loop,
// at most the time-out; user-interface thread only.
class CKeyringProtector : public IPasswordProtector {
public:
    static constexpr char kTag[] = "keyring:";
    static constexpr char kService[] = "pelwick";
    // Long enough for a keyring that starts on demand; a keyring that has
    // not answered by then is taken as absent rather than hang the program.
    static constexpr int kDefaultTimeoutMs = 10000;
    // Entry names are "<section>/<key>"; a longer name read from the
    // profile is refused before it reaches the keyring.
    static constexpr std::size_t kMaxEntryNameLength = 256;

    explicit CKeyringProtector(int nTimeoutMs = kDefaultTimeoutMs);

    bool IsProtected(const std::string& strStored) const override;
    std::optional<std::string> Protect(const std::string& strSection, const std::string& strKey,
                                       const std::string& strClear) override;
    std::optional<std::string> Unprotect(const std::string& strStored) override;

    // False once a call ran into the time-out; later calls then fail at once.
    bool IsAnswering() const { return !m_bTimedOut; }
    // The keyring's last error text, for diagnostics; never holds a secret.
    const std::string& LastError() const { return m_strLastError; }

private:
    // Runs the job to its end or the time-out; true when it ended without
    // error. A job that times out is let go, to delete itself when it ends.
    bool Run(std::unique_ptr<QKeychain::Job>& pJob);

    int m_nTimeoutMs;
    bool m_bTimedOut = false;
    std::string m_strLastError;
};

}  // namespace pelwick
