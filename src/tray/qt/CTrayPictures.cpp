#include "tray/qt/CTrayPictures.h"

#include "tray/qt/CFixedIconEngine.h"

#include <QImage>
#include <algorithm>
#include <map>

// The resources live in a static library: the call names their symbol, so
// the linker keeps them, and registers them before the first look-up.
static void InitPelwickResources() {
    static const bool s_bDone = [] {
        Q_INIT_RESOURCE(pelwick);
        return true;
    }();
    (void)s_bDone;
}

namespace pelwick {

bool CTrayPictures::IsPicture(int nPicture) {
    return std::find(kNumbers.begin(), kNumbers.end(), nPicture) != kNumbers.end();
}

QString CTrayPictures::ResourcePath(int nPicture, int nSize) {
    return QStringLiteral(":/icons/tray-%1-%2.png").arg(nPicture).arg(nSize);
}

QIcon CTrayPictures::Icon(int nPicture) {
    if (!IsPicture(nPicture)) return {};
    // One icon per picture for the program's life, drawn once from the
    // resources and handed out without Qt's pixmap cache.
    // Never freed, so it outlives the application object. UI thread only.
    static auto* s_pIcons = new std::map<int, QIcon>();
    QIcon& icon = (*s_pIcons)[nPicture];
    if (icon.isNull()) {
        InitPelwickResources();
        QList<QPixmap> pixmaps;
        // Through QImage: a pixmap loaded by file name goes into the cache.
        for (int nSize : kSizes) pixmaps.append(QPixmap::fromImage(QImage(ResourcePath(nPicture, nSize))));
        icon = QIcon(new CFixedIconEngine(std::move(pixmaps)));
    }
    return icon;
}

}  // namespace pelwick
