/*
 * Seals passwords with AES-256-GCM under a random key kept in a file, and opens them again.
 * Protect and Unprotect both get the key through EnsureKey, which loads it once and then keeps it
 * in memory; only Protect may create a missing file. Sealing yields nonce, ciphertext and tag as
 * base64 behind a tag prefix, and opening undoes these steps in reverse, refusing text that is not
 * in canonical form. Failures leave a reason in the last error, which a successful Protect or
 * Unprotect clears.
 */
#include "platform/posix/CKeyFileProtector.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace pelwick {

namespace {

using Bytes = std::vector<unsigned char>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Binds every ciphertext to this use, so a value made for something else
// with the same key does not open as a password.
constexpr std::string_view kAssociatedData = "pelwick password enc1";
// The bytes a sealed value adds to its clear text: 12 + 16 = 28.
constexpr std::size_t kOverhead = CKeyFileProtector::kNonceSize + CKeyFileProtector::kAuthTagSize;
// Longest base64 body a value within kMaxClearSize can have.
constexpr std::size_t kMaxBodySize = (CKeyFileProtector::kMaxClearSize + kOverhead + 2) / 3 * 4;
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ErrnoText(const char* pWhat) {
    return std::string(pWhat) + ": " + std::strerror(errno);
}

// EVP_EncodeBlock ends its output with a NUL, hence the one extra byte, which the resize drops.
// For 28 bytes the buffer is (28 + 2) / 3 * 4 + 1 = 41 and the text is 40 long.
std::string EncodeBase64(const Bytes& data) {
    std::string strOut((data.size() + 2) / 3 * 4 + 1, '\0');
    const int nLength = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(strOut.data()),
                                        data.data(), static_cast<int>(data.size()));
    strOut.resize(static_cast<std::size_t>(nLength));
    return strOut;
}

// Strict: whole groups of four, the standard alphabet, padding only at the
// end, no stray bits. EVP_DecodeBlock alone passes blanks and counts
// padding as data.
std::optional<Bytes> DecodeBase64(std::string_view strText) {
    if (strText.empty() || strText.size() % 4 != 0 || strText.size() > kMaxBodySize) {
        return std::nullopt;
    }
    // For text made of "=" alone, find_last_not_of gives npos, and adding 1 wraps it to 0. All of
    // the text then counts as padding and the limit of two rejects it.
    const std::size_t nPad = strText.size() - (strText.find_last_not_of('=') + 1);
    const std::string_view strData = strText.substr(0, strText.size() - nPad);
    if (nPad > 2 || strData.find_first_not_of(kBase64Alphabet) != std::string_view::npos) {
        return std::nullopt;
    }
    Bytes out(strText.size() / 4 * 3);
    const int nLength = EVP_DecodeBlock(out.data(),
                                        reinterpret_cast<const unsigned char*>(strText.data()),
                                        static_cast<int>(strText.size()));
    // The second test keeps the unsigned subtraction below from wrapping.
    if (nLength < 0 || static_cast<std::size_t>(nLength) < nPad) {
        return std::nullopt;
    }
    // "QQ==" decodes to 3 bytes, of which 2 stand for padding, so 1 is kept. "QR==" gives the same
    // byte but encodes back to "QQ==", so the comparison below refuses it.
    out.resize(static_cast<std::size_t>(nLength) - nPad);
    // Only the one canonical text of these bytes is accepted.
    if (EncodeBase64(out) != strText) {
        return std::nullopt;
    }
    return out;
}

CipherContext NewContext() {
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// Passing a null output buffer makes the update authenticate the data without encrypting it. It
// must run after the key and nonce are set and before the password bytes, and both directions must
// feed the same text or the tag will not match.
bool AddAssociatedData(EVP_CIPHER_CTX* pContext, bool bEncrypt) {
    int nLength = 0;
    const auto* pData = reinterpret_cast<const unsigned char*>(kAssociatedData.data());
    const int nSize = static_cast<int>(kAssociatedData.size());
    return bEncrypt ? EVP_EncryptUpdate(pContext, nullptr, &nLength, pData, nSize) == 1
                    : EVP_DecryptUpdate(pContext, nullptr, &nLength, pData, nSize) == 1;
}

// nonce | ciphertext | tag
std::optional<Bytes> Seal(const unsigned char* pKey, std::string_view strClear) {
    // An empty password still takes 28 bytes, nonce and tag with nothing between them.
    Bytes sealed(CKeyFileProtector::kNonceSize + strClear.size() + CKeyFileProtector::kAuthTagSize);
    unsigned char* pNonce = sealed.data();
    unsigned char* pCipher = pNonce + CKeyFileProtector::kNonceSize;
    unsigned char* pTag = pCipher + strClear.size();
    CipherContext context = NewContext();
    int nLength = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given. The nonce is random for each call because GCM must not use one twice under
    // the same key. The tag exists only after the final step. The chain stops at the first call
    // that fails.
    const bool bSealed =
        context && RAND_bytes(pNonce, CKeyFileProtector::kNonceSize) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN,
                            CKeyFileProtector::kNonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, pKey, pNonce) == 1 &&
        AddAssociatedData(context.get(), true) &&
        (strClear.empty() ||
         EVP_EncryptUpdate(context.get(), pCipher, &nLength,
                           reinterpret_cast<const unsigned char*>(strClear.data()),
                           static_cast<int>(strClear.size())) == 1) &&
        EVP_EncryptFinal_ex(context.get(), pCipher + nLength, &nLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG,
                            CKeyFileProtector::kAuthTagSize, pTag) == 1;
    if (!bSealed) {
        return std::nullopt;
    }
    return sealed;
}

// Reverses Seal. Input of exactly 28 bytes is a sealed empty string; 40 bytes hold 12 of
// ciphertext.
std::optional<std::string> Open(const unsigned char* pKey, Bytes& sealed) {
    if (sealed.size() < kOverhead) {
        return std::nullopt;
    }
    const std::size_t nCipherSize = sealed.size() - kOverhead;
    unsigned char* pNonce = sealed.data();
    unsigned char* pCipher = pNonce + CKeyFileProtector::kNonceSize;
    unsigned char* pTag = pCipher + nCipherSize;
    std::string strClear(nCipherSize, '\0');
    auto* pClear = reinterpret_cast<unsigned char*>(strClear.data());
    CipherContext context = NewContext();
    int nLength = 0;
    // Decryption writes clear text before it is authenticated. The tag is set beforehand, but only
    // the final step compares it, so nothing in strClear may be used until the whole chain has
    // succeeded.
    const bool bOpened =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN,
                            CKeyFileProtector::kNonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, pKey, pNonce) == 1 &&
        AddAssociatedData(context.get(), false) &&
        (nCipherSize == 0 ||
         EVP_DecryptUpdate(context.get(), pClear, &nLength, pCipher,
                           static_cast<int>(nCipherSize)) == 1) &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG,
                            CKeyFileProtector::kAuthTagSize, pTag) == 1 &&
        EVP_DecryptFinal_ex(context.get(), pClear + nLength, &nLength) == 1;
    if (!bOpened) {
        // The buffer may already hold clear text that failed authentication, so it is wiped before
        // it is released.
        OPENSSL_cleanse(strClear.data(), strClear.size());
        return std::nullopt;
    }
    return strClear;
}

// One write may take only part of the data, so the loop advances by what was taken. A signal
// causes a retry; a result of 0 counts as failure, so the loop cannot spin.
bool WriteAll(int nFd, const unsigned char* pData, std::size_t nSize) {
    while (nSize > 0) {
        const ssize_t nWritten = ::write(nFd, pData, nSize);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten <= 0) {
            return false;
        }
        pData += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

// Succeeds only with all nSize bytes; reaching the end of the file earlier is a failure.
bool ReadAll(int nFd, unsigned char* pData, std::size_t nSize) {
    while (nSize > 0) {
        const ssize_t nRead = ::read(nFd, pData, nSize);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead <= 0) {
            return false;
        }
        pData += nRead;
        nSize -= static_cast<std::size_t>(nRead);
    }
    return true;
}

// So that a new key file survives a crash right after it was made.
void SyncFolder(const std::filesystem::path& folder) {
    // Syncing the file does not cover its name, which is an entry in the folder. This is best
    // effort: the key is usable even when the folder cannot be synced.
    const int nFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd >= 0) {
        ::fsync(nFd);
        ::close(nFd);
    }
}

}  // namespace

CKeyFileProtector::CKeyFileProtector(std::string strKeyFilePath)
    : m_strKeyFilePath(std::move(strKeyFilePath)) {}

CKeyFileProtector::~CKeyFileProtector() {
    // An ordinary fill just before the object goes could be optimized away; OPENSSL_cleanse is
    // not.
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

// Looks at the prefix only, so true does not mean the value will open. Text shorter than the
// prefix, such as "enc1", compares unequal.
bool CKeyFileProtector::IsProtected(const std::string& strStored) const {
    return strStored.compare(0, std::strlen(kTag), kTag) == 0;
}

std::optional<std::string> CKeyFileProtector::Protect(const std::string& /*strSection*/,
                                                      const std::string& /*strKey*/,
                                                      const std::string& strClear) {
    // Checked first: a longer password would give text that DecodeBase64 refuses, and the limit
    // also keeps the sizes in Seal within an int.
    if (strClear.size() > kMaxClearSize) {
        Fail("password too long to protect");
        return std::nullopt;
    }
    if (!EnsureKey(true)) {
        return std::nullopt;
    }
    const std::optional<Bytes> sealed = Seal(m_key.data(), strClear);
    if (!sealed) {
        Fail("encryption failed");
        return std::nullopt;
    }
    m_strLastError.clear();
    return kTag + EncodeBase64(*sealed);
}

std::optional<std::string> CKeyFileProtector::Unprotect(const std::string& strStored) {
    // Untrusted: the value comes from the profile file.
    if (!IsProtected(strStored)) {
        Fail("not a key-file protected value");
        return std::nullopt;
    }
    // The form is checked before the key is needed, so a malformed value fails without touching
    // the key file.
    std::optional<Bytes> sealed = DecodeBase64(std::string_view(strStored).substr(std::strlen(kTag)));
    if (!sealed) {
        Fail("stored value is malformed");
        return std::nullopt;
    }
    if (!EnsureKey(false)) {
        return std::nullopt;
    }
    std::optional<std::string> clear = Open(m_key.data(), *sealed);
    if (clear) {
        m_strLastError.clear();
    } else {
        // A wrong key and altered bytes look the same to GCM, so one message covers both.
        Fail("stored value does not open with this key");
    }
    return clear;
}

// A failed load is not remembered, so the next call tries the file again. When no key may be
// created, the reason LoadKey recorded stands.
bool CKeyFileProtector::EnsureKey(bool bCreate) {
    if (m_bHaveKey) {
        return true;
    }
    if (LoadKey()) {
        return true;
    }
    // A file that is there but unusable is never replaced by a new key.
    struct stat info {};
    // lstat does not follow links, so a symbolic link to nowhere counts as present and blocks
    // creation. A missing folder also gives ENOENT, and CreateKey then makes it.
    const bool bMissing = ::lstat(m_strKeyFilePath.c_str(), &info) != 0 && errno == ENOENT;
    return bCreate && bMissing && CreateKey();
}

bool CKeyFileProtector::LoadKey() {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. The checks below use the
    // open descriptor, so they apply to the very file that is read, even if the path is changed
    // meanwhile.
    const int nFd = ::open(m_strKeyFilePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0) {
        return Fail(ErrnoText("cannot open key file"));
    }
    struct stat info {};
    bool bLoaded = false;
    if (::fstat(nFd, &info) != 0) {
        Fail(ErrnoText("cannot inspect key file"));
    } else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        // Someone else's file could hold a key they know.
        Fail("key file is not a plain file of this user");
    } else if (static_cast<std::size_t>(info.st_size) != kKeySize) {
        // Never replaced: a new key would lose every password sealed so far.
        Fail("key file has the wrong size");
    } else {
        // Takes access away from group and others: mode 0644 & 077 is 044, so it becomes 0600. A
        // failure here does not stop the load.
        if ((info.st_mode & 077) != 0) {
            ::fchmod(nFd, S_IRUSR | S_IWUSR);
        }
        bLoaded = ReadAll(nFd, m_key.data(), m_key.size()) || Fail("cannot read key file");
    }
    ::close(nFd);
    // After a short read m_key may be partly filled; the flag stays false, so it is not used.
    m_bHaveKey = bLoaded;
    return bLoaded;
}

// Builds the key in a temporary file and links it to its final name only once it is complete and
// synced, so that name does not come to refer to a half-written key.
bool CKeyFileProtector::CreateKey() {
    const std::filesystem::path keyPath(m_strKeyFilePath);
    const std::filesystem::path folder =
        keyPath.has_parent_path() ? keyPath.parent_path() : std::filesystem::path(".");
    std::error_code error;
    // True only if the folder was made just now; one that already existed keeps its permissions.
    // An error is not reported here, but mkstemp then fails in the missing folder.
    if (std::filesystem::create_directories(folder, error)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    }
    // In the same folder, because a hard link cannot cross file systems. mkstemp writes the chosen
    // name over the X characters, so strTemp afterwards holds the real path.
    std::string strTemp = (folder / ".pelwick-key.XXXXXX").string();
    const int nFd = ::mkstemp(strTemp.data());  // made 0600
    if (nFd < 0) {
        return Fail(ErrnoText("cannot create key file"));
    }
    std::array<unsigned char, kKeySize> key{};
    const bool bWritten = RAND_bytes(key.data(), static_cast<int>(key.size())) == 1 &&
                          WriteAll(nFd, key.data(), key.size()) && ::fsync(nFd) == 0;
    ::close(nFd);
    // link, unlike rename, never replaces a key another instance made first.
    const bool bLinked = bWritten && ::link(strTemp.c_str(), m_strKeyFilePath.c_str()) == 0;
    // Saved before unlink can overwrite it. The temporary name goes in either case; a linked file
    // lives on under its final name.
    const int nLinkError = errno;
    ::unlink(strTemp.c_str());
    if (bLinked) {
        SyncFolder(folder);
        m_key = key;
        m_bHaveKey = true;
    }
    OPENSSL_cleanse(key.data(), key.size());
    // Another instance put its key in place first. Its key is loaded instead of ours, so both seal
    // with the same one.
    if (!bLinked && bWritten && nLinkError == EEXIST) {
        return LoadKey();
    }
    return bLinked || Fail(bWritten ? "cannot put key file in place" : "cannot write key file");
}

// Returns false so that callers can record the reason and fail in one expression, as in "done ||
// Fail(...)".
bool CKeyFileProtector::Fail(std::string strWhy) {
    m_strLastError = std::move(strWhy);
    return false;
}

}  // namespace pelwick
