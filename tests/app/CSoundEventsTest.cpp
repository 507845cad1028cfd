/*
 * Installs the program's sound events into an in-memory profile and checks the writes, their order
 * and what the user is told. The full run must end in one message box and no diagnostics. The
 * failing runs use a store that refuses a chosen key, so the install can be stopped at each of its
 * five steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/CSoundEvents.h"
#include "fakes/CMemoryProfileStore.h"
#include "fakes/CScriptedUserInterface.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A profile that refuses the writes of one key of the sound table.
class CRefusingStore : public CMemoryProfileStore {
public:
    // Takes the key whose write is to fail; other writes reach the base class and are recorded
    // there.
    explicit CRefusingStore(std::string strRefusedKey)
        : m_strRefusedKey(std::move(strRefusedKey)) {}
    bool WriteProfileString(const std::string& strSection, const std::string& strKey,
                            const std::string& strValue) override {
        // The refused write never reaches the base class, so Writes() counts just the successful
        // ones. The section is not looked at.
        if (strKey == m_strRefusedKey) return false;
        return CMemoryProfileStore::WriteProfileString(strSection, strKey, strValue);
    }

private:
    std::string m_strRefusedKey;
};

TEST(SoundEvents, InstallWritesBothEventsOnTheProgramsSoundsAndTellsTheUser) {
    CMemoryProfileStore store;
    CScriptedUserInterface dialogs;
    std::ostringstream diagnostics;
    CSoundEvents events(store, diagnostics);

    EXPECT_EQ(events.InstallSoundEvents(dialogs, "/opt/pelwick/sounds"), CSoundEvents::kInstalled);

    // The program's own entry comes first, then for each event its label followed by its sound
    // file. The files are built from the directory passed in.
    EXPECT_THAT(store.Writes(),
                ElementsAre("Sounds/Pelwick=Pelwick", "Sounds/NewMail=New Mail Received",
                            "Sounds/NewMail.current=/opt/pelwick/sounds/new-mail.wav",
                            "Sounds/MailReminder=Mail Reminder",
                            "Sounds/MailReminder.current=/opt/pelwick/sounds/mail-reminder.wav"));
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].strText, "Control Panel Sounds have been setup");
    EXPECT_EQ(dialogs.Boxes()[0].strCaption, "Pelwick install message");
    EXPECT_EQ(dialogs.Boxes()[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(diagnostics.str(), "");
}

TEST(SoundEvents, ARefusedWriteEndsTheInstallWithItsStepsExitCode) {
    // The exit code tells which step failed: it starts at 3 and grows by 2 per step. nWritten is
    // the number of steps done before it, so a refused NewMail.current gives 7 with two writes
    // kept.
    const struct {
        const char* pszKey;
        int nExitCode;
        const char* pszText;
        std::size_t nWritten;
    } cases[] = {
        {"Pelwick", 3, "Error setting Pelwick value\n", 0},
        {"NewMail", 5, "Error setting NewMail value\n", 1},
        {"NewMail.current", 7, "Error setting NewMail .current value\n", 2},
        {"MailReminder", 9, "Error setting NewMail value\n", 3},
        {"MailReminder.current", 11, "Error setting NewMail .current value\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKey);
        // A new store per case keeps the writes of one case out of the next one's count.
        CRefusingStore store(c.pszKey);
        CScriptedUserInterface dialogs;
        std::ostringstream diagnostics;
        CSoundEvents events(store, diagnostics);

        EXPECT_EQ(events.InstallSoundEvents(dialogs, "/s"), c.nExitCode);
        EXPECT_EQ(diagnostics.str(), c.pszText);
        EXPECT_EQ(store.Writes().size(), c.nWritten);  // nothing after the refused one
        // A failed install speaks through the diagnostics and the exit code, without a message
        // box.
        EXPECT_THAT(dialogs.Calls(), IsEmpty());
    }
}

}  // namespace
}  // namespace pelwick::test
