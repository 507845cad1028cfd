/*
 * Answers icon requests from a fixed set of pixmaps that the constructor filters and sorts once.
 * BestFor chooses the source picture for both pixmap and actualSize, and paint draws what pixmap
 * returns. With an empty set, these requests yield a null pixmap or an invalid size.
 */
#include "tray/qt/CFixedIconEngine.h"

#include <QPainter>
#include <algorithm>

namespace pelwick {

CFixedIconEngine::CFixedIconEngine(QList<QPixmap> pixmaps) : m_pixmaps(std::move(pixmaps)) {
    // With null pixmaps gone, an empty list is the one case BestFor and isNull must test for.
    m_pixmaps.removeIf([](const QPixmap& pixmap) { return pixmap.isNull(); });
    std::sort(m_pixmaps.begin(), m_pixmaps.end(),
              [](const QPixmap& a, const QPixmap& b) { return a.width() < b.width(); });
}

const QPixmap* CFixedIconEngine::BestFor(const QSize& size) const {
    if (m_pixmaps.isEmpty()) return nullptr;
    // Ascending order makes the first fit the smallest: from square pictures of 16, 24 and 48, a
    // request for 22 takes 24, and one for 64 falls through to 48.
    for (const QPixmap& pixmap : m_pixmaps) {
        if (pixmap.width() >= size.width() && pixmap.height() >= size.height()) return &pixmap;
    }
    return &m_pixmaps.back();
}

QPixmap CFixedIconEngine::pixmap(const QSize& size, QIcon::Mode, QIcon::State) {
    const QPixmap* pBest = BestFor(size);
    if (!pBest) return {};
    if (pBest->size() == size) return *pBest;
    return pBest->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CFixedIconEngine::paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    // The rect is in logical units: at a ratio of 2, a 22 by 22 rect fetches a 44 by 44 picture.
    const qreal dScale = pPainter->device() ? pPainter->device()->devicePixelRatio() : 1.0;
    pPainter->drawPixmap(rect, pixmap(rect.size() * dScale, mode, state));
}

QSize CFixedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const QPixmap* pBest = BestFor(size);
    if (!pBest) return {};
    return pBest->size().scaled(size, Qt::KeepAspectRatio).boundedTo(size);
}

QList<QSize> CFixedIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const QPixmap& pixmap : m_pixmaps) sizes.append(pixmap.size());
    return sizes;
}

QString CFixedIconEngine::key() const { return QStringLiteral("pelwick-fixed"); }

QIconEngine* CFixedIconEngine::clone() const { return new CFixedIconEngine(m_pixmaps); }

bool CFixedIconEngine::isNull() { return m_pixmaps.isEmpty(); }

}  // namespace pelwick
