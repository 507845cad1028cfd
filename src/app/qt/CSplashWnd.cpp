/*
 * Reads the start-up picture through ZbDIBitmap, converts it to a QImage and shows it in a window
 * that owns itself. EnableSplash(true) has to come before ShowSplash. The constructor enters the
 * window in s_pCurrent and starts its timer; the timer or a caller closes it through HideSplash,
 * and the destructor clears s_pCurrent for the next one.
 */
#include "app/qt/CSplashWnd.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

// The picture lives in a static library: the call names its symbol, so the
// linker keeps it, and registers it before the first look-up.
static void InitSplashResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // pelwick. The static's initialiser runs once, however often a picture is loaded.
    static const bool s_bDone = [] {
        Q_INIT_RESOURCE(splash);
        return true;
    }();
    (void)s_bDone;
}

namespace pelwick {

void CSplashWnd::EnableSplash(bool bEnable) {
    s_bEnabled = bEnable;
}

bool CSplashWnd::ShowSplash(QWidget* pOwner, std::chrono::milliseconds lifetime,
                            const QString& strPicture) {
    if (!s_bEnabled || s_pCurrent) return false;
    std::optional<ZbDIBitmap> bitmap = LoadPicture(strPicture);
    if (!bitmap) return false;
    auto* pSplash = new CSplashWnd(std::move(*bitmap), pOwner, lifetime);
    pSplash->show();
    // Painted before start-up goes on, not when the event loop gets to it.
    pSplash->repaint();
    return true;
}

void CSplashWnd::HideSplash() {
    // Closing only schedules the deletion, so s_pCurrent stays set, and ShowSplash refuses, until
    // the event loop has deleted the window.
    if (s_pCurrent) s_pCurrent->close();
}

QImage CSplashWnd::ToImage(const ZbDIBitmap& bitmap) {
    // Format_RGB32 keeps a pixel as 0xFFRRGGBB in a native 32-bit word, just as RgbPixels gives
    // it, so rows are copied without conversion.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    const std::vector<std::uint32_t> pixels = bitmap.RgbPixels();
    const std::size_t nWidth = static_cast<std::size_t>(bitmap.Width());
    for (int nY = 0; nY < bitmap.Height(); ++nY)
        std::memcpy(image.scanLine(nY), pixels.data() + nY * nWidth,
                    nWidth * sizeof(std::uint32_t));
    return image;
}

// The image is made from m_bitmap, as the parameter has been moved from by then; m_bitmap must
// therefore stay declared before m_image.
CSplashWnd::CSplashWnd(ZbDIBitmap bitmap, QWidget* pOwner, std::chrono::milliseconds lifetime)
    : QWidget(pOwner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_bitmap(std::move(bitmap)),
      m_image(ToImage(m_bitmap)) {
    s_pCurrent = this;
    setAttribute(Qt::WA_DeleteOnClose);
    // Fixed before Centre, which works from size().
    setFixedSize(m_image.size());
    Centre();
    m_timer.setSingleShot(true);
    m_timer.setInterval(lifetime);
    connect(&m_timer, &QTimer::timeout, this, [] { HideSplash(); });
    m_timer.start();
}

CSplashWnd::~CSplashWnd() {
    if (s_pCurrent == this) s_pCurrent = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect(), m_image);
}

std::optional<ZbDIBitmap> CSplashWnd::LoadPicture(const QString& strPicture) {
    InitSplashResources();
    QFile file(strPicture);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Untrusted: a picture file, which ZbDIBitmap checks against its sizes.
    const QByteArray data = file.read(kMaxPictureBytes + 1);
    // One byte more than the limit was asked for: a file of exactly 4,194,304 bytes passes, and a
    // longer one shows itself without being read whole.
    if (data.size() > kMaxPictureBytes) return std::nullopt;
    ZbDIBitmap bitmap;
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    // Load copies what it keeps, so the bitmap outlives the file's bytes.
    if (!bitmap.Load(std::span(pBytes, static_cast<std::size_t>(data.size())))) return std::nullopt;
    return bitmap;
}

void CSplashWnd::Centre() {
    const QWidget* pOwner = parentWidget();
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    QRect area;
    // A hidden owner's geometry says nothing about where the user is looking, so the screen is
    // used instead.
    if (pOwner && pOwner->isVisible())
        area = pOwner->frameGeometry();
    else if (pScreen)
        area = pScreen->availableGeometry();
    else
        return;  // no screen to centre on: left where it is
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(area.center());
    move(placed.topLeft());
}

}  // namespace pelwick
