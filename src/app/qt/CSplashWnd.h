#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

#include "app/ZbDIBitmap.h"

namespace pelwick {

// The start-up picture: a frameless window above all others, exactly the
// picture's size, centred, that closes itself after its lifetime. Keys and
// clicks leave it alone. There is never more than one. User-interface
// thread only.
class CSplashWnd : public QWidget {
public:
    static constexpr std::chrono::milliseconds kLifetime{2000};
    // Compiled in from res/splash.qrc (drawn by scripts/make-splash.py).
    static constexpr char kPicture[] = ":/splash/splash.bmp";
    // Far above the picture's 199 KB: a wrong file is not read whole.
    static constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;

    // Whether ShowSplash may show anything; clear until set.
    static void EnableSplash(bool bEnable);
    // Shows the picture unless the splash is not enabled, one is up, or
    // the picture cannot be read; true when it shows. Centred over a
    // visible owner, else on the primary screen.
    static bool ShowSplash(QWidget* pOwner = nullptr,
                           std::chrono::milliseconds lifetime = kLifetime,
                           const QString& strPicture = QString::fromLatin1(kPicture));
    // Closes the splash now up; it deletes itself.
    static void HideSplash();
    // The splash in existence, or none.
    static CSplashWnd* Current() { return s_pCurrent; }
    // The bitmap's pixels, top row first, as the splash draws them.
    static QImage ToImage(const ZbDIBitmap& bitmap);

    ~CSplashWnd() override;
    CSplashWnd(const CSplashWnd&) = delete;
    CSplashWnd& operator=(const CSplashWnd&) = delete;

    std::chrono::milliseconds Lifetime() const { return m_timer.intervalAsDuration(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CSplashWnd(ZbDIBitmap bitmap, QWidget* pOwner, std::chrono::milliseconds lifetime);
    static std::optional<ZbDIBitmap> LoadPicture(const QString& strPicture);
    void Centre();

    static inline bool s_bEnabled = false;
    static inline CSplashWnd* s_pCurrent = nullptr;

    ZbDIBitmap m_bitmap;
    QImage m_image;
    QTimer m_timer;
};

}  // namespace pelwick
