/*
 * Checks the splash window through its static interface: ShowSplash opens it, Current() gives the
 * one that is up and HideSplash takes it down. That state is shared by the whole process, so the
 * fixture enables the splash before a test and afterwards waits until none is left. The tests
 * cover placement, exact pixels, the single window, the lifetime and the cases in which nothing
 * may show.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "app/qt/CSplashWnd.h"

namespace pelwick::test {
namespace {

using namespace std::chrono_literals;

// Upper bound on waiting for the event loop; reaching it fails the test.
constexpr int kPatienceMs = 5000;

// Counts the widgets themselves, hidden ones too, so a splash that was closed but never deleted
// would still be found.
int SplashWindowsInExistence() {
    int nCount = 0;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (dynamic_cast<CSplashWnd*>(pWidget)) ++nCount;
    return nCount;
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
ZbDIBitmap ThePicture() {
    QFile file(QString::fromLatin1(CSplashWnd::kPicture));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ZbDIBitmap bitmap;
    EXPECT_TRUE(bitmap.Load(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                      static_cast<std::size_t>(data.size()))));
    return bitmap;
}

class CSplashWndTest : public ::testing::Test {
protected:
    void SetUp() override { CSplashWnd::EnableSplash(true); }
    void TearDown() override {
        CSplashWnd::HideSplash();
        // Waits for the window to go, or it would still be Current() when the next test calls
        // ShowSplash.
        EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, kPatienceMs));
        CSplashWnd::EnableSplash(false);
    }
};

TEST_F(CSplashWndTest, ShowsThePictureAtItsSizeCentredAboveOtherWindows) {
    ASSERT_TRUE(CSplashWnd::ShowSplash());
    const CSplashWnd* pSplash = CSplashWnd::Current();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_TRUE(pSplash->isVisible());
    EXPECT_TRUE(pSplash->isWindow());
    // frameGeometry includes any window frame, so this also shows that none is added around the
    // picture.
    EXPECT_EQ(pSplash->frameGeometry().size(), QSize(289, 229));
    EXPECT_EQ(pSplash->geometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_TRUE(pSplash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(pSplash->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(pSplash->Lifetime(), 2000ms);
}

TEST_F(CSplashWndTest, PaintsEveryPixelOfThePictureInPlace) {
    const ZbDIBitmap bitmap = ThePicture();
    const QImage image = CSplashWnd::ToImage(bitmap);
    const std::vector<std::uint32_t> pixels = bitmap.RgbPixels();
    // Must hold before the loop, which takes its bounds from the image but indexes the bitmap's
    // pixels.
    ASSERT_EQ(image.size(), QSize(bitmap.Width(), bitmap.Height()));
    bool bSame = true;
    // The pixels are expected row by row from the top: at a width of 289, x 2 in row 1 is index
    // 291. QImage::pixel includes the alpha byte, so that has to match too. One flag gives a
    // single failure instead of one per pixel.
    for (int nY = 0; nY < image.height(); ++nY)
        for (int nX = 0; nX < image.width(); ++nX)
            bSame = bSame && image.pixel(nX, nY) == pixels[nY * image.width() + nX];
    EXPECT_TRUE(bSame);

    ASSERT_TRUE(CSplashWnd::ShowSplash());
    // Images of different formats compare as unequal, hence the conversion of the grab.
    const QImage painted =
        CSplashWnd::Current()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(painted, image);
}

TEST_F(CSplashWndTest, ASecondShowWhileOneIsUpMakesNoSecondWindow) {
    ASSERT_TRUE(CSplashWnd::ShowSplash());
    const CSplashWnd* pFirst = CSplashWnd::Current();
    // The refused call must leave the first window in place, not replace it.
    EXPECT_FALSE(CSplashWnd::ShowSplash());
    EXPECT_EQ(CSplashWnd::Current(), pFirst);
    EXPECT_EQ(SplashWindowsInExistence(), 1);
}

TEST_F(CSplashWndTest, ClosesItselfAfterItsLifetimeAndNotOnKeysOrClicks) {
    // The short lifetime keeps the wait below brief. The click and the key come first and must
    // leave the window up, so that it is the lifetime that ends it.
    ASSERT_TRUE(CSplashWnd::ShowSplash(nullptr, 50ms));
    CSplashWnd* pSplash = CSplashWnd::Current();
    QTest::mouseClick(pSplash, Qt::LeftButton);
    QTest::keyClick(pSplash, Qt::Key_Escape);
    EXPECT_EQ(CSplashWnd::Current(), pSplash);
    EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, kPatienceMs));
    EXPECT_EQ(SplashWindowsInExistence(), 0);
}

TEST_F(CSplashWndTest, CentredOverAVisibleOwner) {
    // The owner is the splash's Qt parent and is destroyed at the end of the test, taking the
    // splash with it before TearDown runs.
    QWidget owner;
    owner.setGeometry(40, 60, 700, 500);
    owner.show();
    ASSERT_TRUE(CSplashWnd::ShowSplash(&owner));
    const CSplashWnd* pSplash = CSplashWnd::Current();
    EXPECT_EQ(pSplash->parentWidget(), &owner);
    EXPECT_TRUE(pSplash->isWindow());
    EXPECT_EQ(pSplash->geometry().center(), owner.frameGeometry().center());
}

TEST_F(CSplashWndTest, NothingShowsWhenDisabledOrThePictureCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file closes when the lambda returns, so its bytes are written out before ShowSplash
    // reads them.
    const auto Write = [&](const char* pszName, const QByteArray& data) {
        QFile file(dir.filePath(QString::fromLatin1(pszName)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    QFile picture(QString::fromLatin1(CSplashWnd::kPicture));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    const QByteArray good = picture.readAll();
    QByteArray padded = good;
    // Fills up to exactly one byte over the limit. The front is still the good picture, so it is
    // the length that must get it refused.
    padded.append(CSplashWnd::kMaxPictureBytes + 1 - good.size(), '\0');

    struct CCase {
        const char* pszName;
        bool bEnabled;
        QString strPicture;
    } const cases[] = {
        {"disabled", false, QString::fromLatin1(CSplashWnd::kPicture)},
        {"missing picture", true, dir.filePath(QStringLiteral("none.bmp"))},
        {"cut short", true, Write("short.bmp", good.left(good.size() - 1))},
        {"longer than any picture is read", true, Write("padded.bmp", padded)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CSplashWnd::EnableSplash(c.bEnabled);
        EXPECT_FALSE(CSplashWnd::ShowSplash(nullptr, CSplashWnd::kLifetime, c.strPicture));
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        // A failed show must not leave a half-made window behind either.
        EXPECT_EQ(SplashWindowsInExistence(), 0);
    }
    // The same padding on a picture within the limit still shows.
    CSplashWnd::EnableSplash(true);
    EXPECT_TRUE(CSplashWnd::ShowSplash(nullptr, CSplashWnd::kLifetime,
                                       Write("trailing.bmp", good + QByteArray(16, '\0'))));
}

}  // namespace
}  // namespace pelwick::test
