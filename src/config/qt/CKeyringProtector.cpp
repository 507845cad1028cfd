/*
 * Turns each store or fetch of a password into one keychain job and waits for it on the calling
 * thread. Protect and Unprotect build the job and pass it to Run, which reports success, the
 * keyring's error or a time-out. After one time-out Run refuses later jobs without starting them,
 * so the full wait is paid once per object.
 */
#include "config/qt/CKeyringProtector.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <memory>

namespace pelwick {

namespace {

void Prepare(QKeychain::Job& job, const std::string& strEntry) {
    // The unique_ptr owns the job, and its error and text are read after it has finished. A job
    // that deleted itself would be freed twice.
    job.setAutoDelete(false);
    job.setKey(QString::fromStdString(strEntry));
}

QString Service() {
    return QString::fromLatin1(CKeyringProtector::kService);
}

}  // namespace

CKeyringProtector::CKeyringProtector(int nTimeoutMs) : m_nTimeoutMs(nTimeoutMs) {}

bool CKeyringProtector::IsProtected(const std::string& strStored) const {
    // Text shorter than the tag compares unequal, so an empty value is not protected.
    return strStored.compare(0, std::strlen(kTag), kTag) == 0;
}

std::optional<std::string> CKeyringProtector::Protect(const std::string& strSection,
                                                      const std::string& strKey,
                                                      const std::string& strClear) {
    const std::string strEntry = strSection + "/" + strKey;
    auto* pWrite = new QKeychain::WritePasswordJob(Service());
    std::unique_ptr<QKeychain::Job> pJob(pWrite);
    Prepare(*pJob, strEntry);
    pWrite->setTextData(QString::fromStdString(strClear));
    if (!Run(pJob)) {
        return std::nullopt;
    }
    // Section "Box1" and key "Password" give "keyring:Box1/Password".
    return kTag + strEntry;
}

std::optional<std::string> CKeyringProtector::Unprotect(const std::string& strStored) {
    // Untrusted: the entry name comes from the profile file.
    const std::string strEntry = IsProtected(strStored) ? strStored.substr(std::strlen(kTag)) : "";
    if (strEntry.empty() || strEntry.size() > kMaxEntryNameLength) {
        m_strLastError = "not a keyring entry name";
        return std::nullopt;
    }
    auto* pRead = new QKeychain::ReadPasswordJob(Service());
    std::unique_ptr<QKeychain::Job> pJob(pRead);
    Prepare(*pJob, strEntry);
    if (!Run(pJob)) {
        return std::nullopt;
    }
    return pRead->textData().toStdString();
}

bool CKeyringProtector::Run(std::unique_ptr<QKeychain::Job>& pJob) {
    if (m_bTimedOut) {
        m_strLastError = "the keyring did not answer earlier";
        return false;
    }
    QEventLoop loop;
    bool bEnded = false;
    QObject::connect(pJob.get(), &QKeychain::Job::finished, &loop, [&bEnded, &loop] {
        bEnded = true;
        loop.quit();
    });
    // Both this timer and the job quit the loop; bEnded tells which came first.
    QTimer::singleShot(m_nTimeoutMs, &loop, &QEventLoop::quit);
    pJob->start();
    // A job can end inside start(), before the loop would see its quit.
    if (!bEnded) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!bEnded) {
        m_bTimedOut = true;
        m_strLastError = "the keyring did not answer in time";
        // The lambda refers to locals of this call, so it must not run once Run has returned.
        QObject::disconnect(pJob.get(), nullptr, &loop, nullptr);
        pJob->setAutoDelete(true);
        pJob.release();  // it deletes itself when it ends
        return false;
    }
    if (pJob->error() != QKeychain::NoError) {
        m_strLastError = pJob->errorString().toStdString();
        return false;
    }
    m_strLastError.clear();
    return true;
}

}  // namespace pelwick
