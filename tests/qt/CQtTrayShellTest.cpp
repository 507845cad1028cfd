/*
 * Drives CQtTrayShell and CTrayPictures and compares them with what Qt holds and draws.
 * ExpectShows() checks an icon from both sides: the values the shell records, and the tip,
 * visibility and pixels of its QSystemTrayIcon. Clicks are played by emitting activated() on the
 * Qt icon, and CRecordingClickSink notes the ones that arrive. The picture tests need no shell;
 * they load the images by number and size and check that they exist, scale, differ and have the
 * right colour.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "tray/qt/CQtTrayShell.h"
#include "tray/qt/CTrayPictures.h"

namespace pelwick::test {
namespace {

class CRecordingClickSink : public ITrayClickSink {
public:
    void OnTrayNotify(TrayClick click) override {
        // Recorded before the callback runs, so the click is noted even when the callback deletes
        // the icon it came from.
        m_vecClicks.push_back(click);
        if (m_fnOnClick) m_fnOnClick();
    }
    std::vector<TrayClick> m_vecClicks;
    std::function<void()> m_fnOnClick;
};

// Converted to the same format as Picture(), because QImage counts images of different formats as
// unequal whatever their pixels.
QImage Shown(const QSystemTrayIcon& icon, int nSize) {
    return icon.icon().pixmap(QSize(nSize, nSize)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Picture(int nPicture, int nSize) {
    return QImage(CTrayPictures::ResourcePath(nPicture, nSize)).convertToFormat(QImage::Format_ARGB32);
}

// What the shell records and what the Qt icon really shows must agree.
void ExpectShows(const CQtTrayShell& shell, int nId, int nPicture, const std::string& strTip) {
    SCOPED_TRACE("icon " + std::to_string(nId));
    // A failed assertion ends only this helper, before the pointer below is used; the calling test
    // goes on.
    ASSERT_TRUE(shell.HasIcon(nId));
    EXPECT_EQ(shell.Picture(nId), nPicture);
    EXPECT_EQ(shell.Tip(nId), strTip);
    const QSystemTrayIcon* pIcon = shell.TrayIcon(nId);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->toolTip().toStdString(), strTip);
    EXPECT_TRUE(pIcon->isVisible());
    for (int nSize : {16, 48}) EXPECT_EQ(Shown(*pIcon, nSize), Picture(nPicture, nSize)) << nSize;
}

TEST(QtTrayShellTest, EachIdKeepsItsOwnPictureAndTipThroughAddModifyAndDelete) {
    CQtTrayShell shell;
    CRecordingClickSink sinkA, sinkB;
    // Both icons start with the same picture and tip, so a change that leaks from one id to the
    // other shows up below.
    ASSERT_TRUE(shell.AddIcon(1, 130, "Pelwick", sinkA));
    ASSERT_TRUE(shell.AddIcon(2, 130, "Pelwick", sinkB));

    shell.ModifyIcon(1, 133, "Work: 3 messages waiting");
    shell.ModifyIcon(2, 147, "Socket Connect Failed");
    ExpectShows(shell, 1, 133, "Work: 3 messages waiting");
    ExpectShows(shell, 2, 147, "Socket Connect Failed");

    // Changes the tip alone; picture 133 from the call before must stay.
    shell.ModifyTip(1, "Busy transferring data - please wait");
    ExpectShows(shell, 1, 133, "Busy transferring data - please wait");

    shell.DeleteIcon(1);
    EXPECT_FALSE(shell.HasIcon(1));
    EXPECT_EQ(shell.TrayIcon(1), nullptr);
    ExpectShows(shell, 2, 147, "Socket Connect Failed");
    // The id is free again.
    EXPECT_TRUE(shell.AddIcon(1, 140, "Home: 12 messages waiting", sinkA));
    ExpectShows(shell, 1, 140, "Home: 12 messages waiting");
}

TEST(QtTrayShellTest, RefusesAnIdInUseAndPicturesItDoesNotHave) {
    CQtTrayShell shell;
    CRecordingClickSink sink;
    ASSERT_TRUE(shell.AddIcon(1, 150, "Pelwick", sink));
    // Being refused must not touch the icon in place: id 1 keeps picture 150 and its old tip.
    EXPECT_FALSE(shell.AddIcon(1, 130, "again", sink));
    ExpectShows(shell, 1, 150, "Pelwick");

    // Mostly the neighbours of valid numbers: 129 and 141 lie just outside 130 to 140, 146 and 148
    // on either side of 147, and 151 after 150.
    for (int nPicture : {0, 129, 141, 146, 148, 151}) {
        EXPECT_FALSE(shell.AddIcon(2, nPicture, "Pelwick", sink)) << nPicture;
        EXPECT_FALSE(shell.HasIcon(2));
    }
    // A bad number keeps the picture shown; the tip still changes.
    shell.ModifyIcon(1, 141, "Work: 11 messages waiting");
    ExpectShows(shell, 1, 150, "Work: 11 messages waiting");
}

TEST(QtTrayShellTest, OperationsOnAnIdWithoutIconChangeNothing) {
    CQtTrayShell shell;
    shell.ModifyIcon(5, 131, "Work: 1 messages waiting");
    shell.ModifyTip(5, "tip");
    shell.DeleteIcon(5);
    // Deleting twice must be as harmless as deleting once.
    shell.DeleteIcon(5);
    EXPECT_FALSE(shell.HasIcon(5));
    // An id without an icon gives 0, which is not a picture number, as the test above shows.
    EXPECT_EQ(shell.Picture(5), 0);
    EXPECT_EQ(shell.Tip(5), "");
}

TEST(QtTrayShellTest, ClicksReachTheSinkOfTheirIcon) {
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        std::vector<TrayClick> expected;
    };
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, {TrayClick::Left}},
        {QSystemTrayIcon::Context, {TrayClick::Right}},
        {QSystemTrayIcon::DoubleClick, {}},  // its first click came as Trigger
        {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        // New shell and sinks for each reason, so that clicks from one case cannot count in the
        // next.
        CQtTrayShell shell;
        CRecordingClickSink sinkA, sinkB;
        ASSERT_TRUE(shell.AddIcon(1, 130, "a", sinkA));
        ASSERT_TRUE(shell.AddIcon(2, 130, "b", sinkB));
        // Only the second icon is clicked, so sinkA must stay empty even though both icons have
        // the same picture.
        emit shell.TrayIcon(2)->activated(c.reason);
        EXPECT_EQ(sinkB.m_vecClicks, c.expected);
        EXPECT_TRUE(sinkA.m_vecClicks.empty());
    }
}

TEST(QtTrayShellTest, AClickMayDeleteEveryIconIncludingItsOwn) {
    CQtTrayShell shell;
    CRecordingClickSink sink;
    // As Exit does: the agents remove their icons from inside the click.
    sink.m_fnOnClick = [&] {
        shell.DeleteIcon(1);
        shell.DeleteIcon(2);
    };
    ASSERT_TRUE(shell.AddIcon(1, 130, "a", sink));
    ASSERT_TRUE(shell.AddIcon(2, 131, "b", sink));
    // Used again after DeleteIcon(1) has run, so the shell must not destroy the Qt icon at once;
    // its activated() signal is still being delivered when the sink deletes it.
    QSystemTrayIcon* pClicked = shell.TrayIcon(1);
    emit pClicked->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(sink.m_vecClicks, std::vector<TrayClick>{TrayClick::Left});
    EXPECT_FALSE(shell.HasIcon(1));
    EXPECT_FALSE(shell.HasIcon(2));
    // A deleted icon is hidden at once and no longer reaches its sink.
    EXPECT_FALSE(pClicked->isVisible());
    emit pClicked->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(sink.m_vecClicks.size(), 1u);
    QCoreApplication::processEvents();
}

TEST(TrayPicturesTest, EveryPictureExistsInEverySizeTheTrayAsksFor) {
    // Written out instead of taken from kNumbers, so that a number missing from that list fails
    // here. The loop below adds 131 to 139.
    std::vector<int> numbers = {130, 140, 147, 150};
    for (int n = 1; n <= 9; ++n) numbers.push_back(130 + n);
    for (int nPicture : numbers) {
        ASSERT_TRUE(CTrayPictures::IsPicture(nPicture)) << nPicture;
        const QIcon icon = CTrayPictures::Icon(nPicture);
        for (int nSize : {16, 22, 32, 48}) {
            SCOPED_TRACE(std::to_string(nPicture) + " at " + std::to_string(nSize));
            const QImage image(CTrayPictures::ResourcePath(nPicture, nSize));
            // Asserted first, because a null image has no size or alpha channel worth checking.
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(nSize, nSize));
            EXPECT_TRUE(image.hasAlphaChannel());
            EXPECT_TRUE(icon.availableSizes().contains(QSize(nSize, nSize)));
        }
    }
    // A number without a picture gives a null icon instead of an empty frame or a neighbour's
    // picture.
    EXPECT_TRUE(CTrayPictures::Icon(129).isNull());
}

TEST(TrayPicturesTest, PixmapsComeAsDrawnAndOtherSizesFromTheNextLargerPicture) {
    for (int nPicture : CTrayPictures::kNumbers) {
        SCOPED_TRACE(nPicture);
        const QIcon icon = CTrayPictures::Icon(nPicture);
        for (int nSize : CTrayPictures::kSizes) {
            EXPECT_EQ(icon.pixmap(nSize, nSize).toImage().convertToFormat(QImage::Format_ARGB32),
                      Picture(nPicture, nSize))
                << nSize;
        }
        // No picture is drawn at 24, which lies between 22 and 32. The icon must shrink the 32
        // picture and not enlarge the 22 one, and the expected image has to use the same smooth
        // scaling to match pixel for pixel.
        const QImage between = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        const QPixmap larger(CTrayPictures::ResourcePath(nPicture, 32));
        EXPECT_EQ(between, larger.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32));
        // Beyond the sizes checked above only the size of the result is compared, not its pixels.
        EXPECT_EQ(icon.pixmap(64, 64).size(), QSize(64, 64));
    }
}

TEST(TrayPicturesTest, PicturesDifferFromEachOtherAtTheSmallestSize) {
    // Two numbers with the same picture would show a wrong count.
    std::vector<QImage> seen;
    for (int nPicture : CTrayPictures::kNumbers) {
        const QImage image(CTrayPictures::ResourcePath(nPicture, 16));
        // Comparing with the images already seen covers each pair once and never an image with
        // itself.
        for (const QImage& other : seen) EXPECT_NE(image, other) << nPicture;
        seen.push_back(image);
    }
}

TEST(TrayPicturesTest, TheBodyColourTellsTheState) {
    const QColor white(0xFF, 0xFF, 0xFF), yellow(0xFF, 0xCC, 0x00), grey(0x9E, 0x9E, 0x9E);
    for (int nPicture : CTrayPictures::kNumbers) {
        // 130 is white and 147 grey; every other number in the list must be yellow.
        const QColor expected = nPicture == 130 ? white : nPicture == 147 ? grey : yellow;
        // The probed point moves with the size: integer division gives (3, 8) at 16 and (7, 24) at
        // 48.
        for (int nSize : CTrayPictures::kSizes) {
            // Left of the mark, below the slot, inside the outline.
            const QPoint body(nSize / 8 + 1, nSize / 2);
            const QImage image(CTrayPictures::ResourcePath(nPicture, nSize));
            EXPECT_EQ(image.pixelColor(body), expected) << nPicture << " at " << nSize;
        }
    }
}

}  // namespace
}  // namespace pelwick::test
