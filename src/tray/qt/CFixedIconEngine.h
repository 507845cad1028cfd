#pragma once

#include <QIconEngine>
#include <QList>
#include <QPixmap>

namespace pelwick {

// An icon made of pictures drawn for fixed sizes, handed out as they are:
// never through Qt's pixmap cache, whose flush timer would wake the program
// half a minute after every icon change.
class CFixedIconEngine final : public QIconEngine {
public:
    explicit CFixedIconEngine(QList<QPixmap> pixmaps);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

private:
    // The smallest picture at least as large as the size, else the largest.
    const QPixmap* BestFor(const QSize& size) const;

    QList<QPixmap> m_pixmaps;  // ascending by width
};

}  // namespace pelwick
