#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "CScopedEnvironment.h"
#include "platform/qt/CCanberraSoundPlayer.h"

namespace pelwick::test {
namespace {

constexpr int kRate = 8000;
constexpr double kPi = 3.141592653589793;

// A tenth of a second of a 440 Hz tone as a 16-bit mono WAV file.
QByteArray ToneWav() {
    QByteArray samples;
    QDataStream out(&samples, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < kRate / 10; ++i)
        out << static_cast<qint16>(std::lround(12000 * std::sin(2 * kPi * 440 * i / kRate)));
    QByteArray wav;
    QDataStream head(&wav, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::LittleEndian);
    head.writeRawData("RIFF", 4);
    head << static_cast<quint32>(36 + samples.size());
    head.writeRawData("WAVEfmt ", 8);
    head << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2)
         << quint16(2) << quint16(16);
    head.writeRawData("data", 4);
    head << static_cast<quint32>(samples.size());
    return wav + samples;
}

// Loudest sample of a 16-bit WAV file, past its 44-byte header.
int Loudest(const QByteArray& wav) {
    int nPeak = 0;
    for (qsizetype i = 44; i + 1 < wav.size(); i += 2) {
        const auto nSample = static_cast<qint16>(static_cast<quint8>(wav[i]) |
                                                 (static_cast<quint8>(wav[i + 1]) << 8));
        nPeak = std::max(nPeak, std::abs(static_cast<int>(nSample)));
    }
    return nPeak;
}

bool WriteFile(const QString& strPath, const QByteArray& data) {
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Canberra's ALSA route into a file instead of a sound card: the samples
// played can be read back, with no sound server and no real-time wait.
class CanberraSoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        const QString strConfig = QStringLiteral(
                                      "pcm.!default { type file; slave.pcm \"null\"; file \"%1\"; "
                                      "format \"wav\" }\n")
                                      .arg(Recording());
        ASSERT_TRUE(WriteFile(m_home.filePath(".asoundrc"), strConfig.toUtf8()));
        m_env.Set("HOME", m_home.path().toUtf8());
        m_env.Set("CANBERRA_DRIVER", "alsa");
    }
    QString Recording() const { return m_home.filePath("played.wav"); }
    QByteArray Played() const {
        QFile file(Recording());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    CScopedEnvironment m_env;
};

TEST_F(CanberraSoundPlayerTest, PlaysAFileToItsEnd) {
    const QString strSound = m_home.filePath("tone.wav");
    ASSERT_TRUE(WriteFile(strSound, ToneWav()));
    CCanberraSoundPlayer player;
    EXPECT_TRUE(player.PlayFile(strSound.toStdString()));
    const QByteArray played = Played();
    EXPECT_GE(played.size(), 44 + kRate / 10 * 2) << "the whole tone reached the output";
    EXPECT_GT(Loudest(played), 6000);
}

TEST_F(CanberraSoundPlayerTest, FilesThatCannotBePlayedGiveFalse) {
    const QString strText = m_home.filePath("notes.txt");
    ASSERT_TRUE(WriteFile(strText, "not a sound\n"));
    CCanberraSoundPlayer player;
    for (const QString& strPath : {m_home.filePath("missing.wav"), strText, QString()}) {
        EXPECT_FALSE(player.PlayFile(strPath.toStdString())) << strPath.toStdString();
    }
    EXPECT_EQ(Loudest(Played()), 0);
}

TEST_F(CanberraSoundPlayerTest, BeepsWithTheDesktopsOwnSoundsWhenThereIsOutput) {
    int nFallbacks = 0;
    CCanberraSoundPlayer player([&] { ++nFallbacks; });
    for (BeepKind kind : {BeepKind::Default, BeepKind::Exclamation, BeepKind::Information})
        player.Beep(kind);
    EXPECT_EQ(nFallbacks, 0) << "is sound-theme-freedesktop installed?";
}

// The ALSA driver reports a sound's end from its own thread and may report
// it again from destroy, and its threads return through the driver after
// destroy: a player destroyed as soon as its sounds end must survive both.
// Under the sanitizer builds a second report or an unloaded driver fails.
TEST_F(CanberraSoundPlayerTest, DestroyedAsSoonAsItsSoundsEnd) {
    constexpr int kRounds = 10;
    const QString strSound = m_home.filePath("tone.wav");
    ASSERT_TRUE(WriteFile(strSound, ToneWav()));
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        CCanberraSoundPlayer player;
        player.Beep(BeepKind::Information);
        EXPECT_TRUE(player.PlayFile(strSound.toStdString())) << "round " << nRound;
    }
}

TEST(CanberraSoundPlayerNoServerTest, WithoutSoundOutputPlayFailsAndBeepFallsBack) {
    QTemporaryDir folder;
    CScopedEnvironment env;
    env.Set("CANBERRA_DRIVER", "pulse");
    env.Set("PULSE_SERVER", ("unix:" + folder.filePath("no-server")).toUtf8());
    int nFallbacks = 0;
    CCanberraSoundPlayer player([&] { ++nFallbacks; });
    EXPECT_FALSE(player.PlayFile("/usr/share/sounds/freedesktop/stereo/bell.oga"));
    player.Beep(BeepKind::Default);
    player.Beep(BeepKind::Exclamation);
    EXPECT_EQ(nFallbacks, 2);
}

}  // namespace
}  // namespace pelwick::test
