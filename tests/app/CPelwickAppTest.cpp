/*
 * Starts the application object on a fake platform and checks the start-up path: sounds are
 * installed, a first start opens the settings dialog, then the main frame and tray icon appear.
 * InitInstance returns no value when the program is to keep running and an exit code when the
 * start ends it. Start also waits for the mail checks and runs the queued user interface work, so
 * tests see a settled state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CPelwickApp.h"
#include "config/CProfileLayout.h"
#include "fakes/CFakePlatform.h"

namespace pelwick::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using L = CProfileLayout;

TEST(PelwickApp, OnlyEmbeddingOrAutomationAfterASlashOrDashKeepTheSplashAway) {
    // The match is exact: one slash or dash, then the word in this spelling. Its position among
    // the arguments does not matter, as the letter.pwk row with -Automation shows.
    const struct {
        std::vector<std::string> arguments;
        bool bSplash;
    } cases[] = {
        {{}, true},
        {{"/Embedding"}, false},
        {{"-Embedding"}, false},
        {{"/Automation"}, false},
        {{"-Automation"}, false},
        {{"letter.pwk", "-Automation"}, false},
        {{"Embedding"}, true},
        {{"--Embedding"}, true},
        {{"/embedding"}, true},
        {{"/Automation2"}, true},
        {{"/"}, true},
        {{"letter.pwk"}, true},
        {{"/p", "letter.pwk"}, true},
    };
    for (const auto& c : cases) {
        std::string strLine;
        for (const auto& strArgument : c.arguments) strLine += strArgument + " ";
        EXPECT_EQ(CPelwickApp::WantsSplash(c.arguments), c.bSplash) << strLine;
    }
}

class PelwickAppTest : public ::testing::Test {
protected:
    static constexpr char kSounds[] = "/opt/pelwick/sounds";

    // The application is destroyed before the faults are read, so those raised while it shuts down
    // count too.
    void TearDown() override {
        m_pApp.reset();
        EXPECT_THAT(m_platform.Faults(), IsEmpty());
    }
    // make_unique builds the new application before the assignment destroys the old one; the test
    // that starts twice calls Exit in between.
    std::optional<int> Start(const std::vector<std::string>& arguments = {}) {
        m_pApp = std::make_unique<CPelwickApp>(m_platform.Services(), kSounds);
        const auto result = m_pApp->InitInstance(arguments);
        // There is no frame when the start ended early. Checks have to finish before RunPending,
        // or work they queue for the user interface could arrive after it.
        if (CMainFrame* pFrame = m_pApp->MainFrame()) {
            for (std::size_t i = 0; i < pFrame->AgentCount(); ++i) {
                pFrame->Agent(i)->Session().WaitForChecks();
            }
        }
        m_platform.m_ui.RunPending();
        return result;
    }
    // The settings dialog saves the mailbox it was given.
    void SaveInTheDialog() {
        // The answer runs when the dialog opens and receives the section number. It seeds that
        // mailbox and scripts the check that follows the save; returning true confirms the dialog.
        m_platform.m_dialogs.AnswerSettings([this](const std::string& strSection) {
            m_platform.SeedMailbox(std::stoi(strSection), "Home");
            m_platform.ScriptCheck(std::stoi(strSection), 0, true);
            return true;
        });
    }

    CFakePlatform m_platform;
    std::unique_ptr<CPelwickApp> m_pApp;
};

TEST_F(PelwickAppTest, TheFirstStartInstallsTheSoundsBeforeTheSettingsDialog) {
    SaveInTheDialog();

    EXPECT_EQ(Start(), std::nullopt);

    EXPECT_THAT(
        m_platform.m_dialogs.Calls(),
        ElementsAre("MessageBox Control Panel Sounds have been setup", "Settings 1", "Intro"));
    EXPECT_EQ(m_platform.m_store.Value("Sounds", "NewMail.current"),
              "/opt/pelwick/sounds/new-mail.wav");
    EXPECT_EQ(m_platform.m_store.Value(L::kGlobal, CPelwickApp::kSoundsInstalled), "1");
    EXPECT_TRUE(m_pApp->ShowSplash());
    EXPECT_EQ(m_platform.m_tray.IconCount(), 1u);

    // The next start of the program.
    m_pApp->Exit();
    // Exit alone removes the icon, while the application object still exists.
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
    m_platform.ScriptCheck(1, 0, false);
    // A mailbox and the sounds mark are stored by now, so the second start must add no dialog
    // call.
    const std::size_t nCalls = m_platform.m_dialogs.Calls().size();
    EXPECT_EQ(Start({"-Embedding"}), std::nullopt);
    EXPECT_EQ(m_platform.m_dialogs.Calls().size(), nCalls);
    EXPECT_FALSE(m_pApp->ShowSplash());
}

TEST_F(PelwickAppTest, SoundsThatCannotBeInstalledEndTheStartWithTheStepsExitCode) {
    // With writes refused, the first sound step fails and its code 3 becomes the program's, before
    // any dialog or frame.
    m_platform.m_store.SetRefuseWrites(true);
    EXPECT_EQ(Start(), 3);
    EXPECT_EQ(m_pApp->MainFrame(), nullptr);
    EXPECT_THAT(m_platform.m_dialogs.Calls(), IsEmpty());
    EXPECT_EQ(m_platform.m_diagnostics.str(), "Error setting Pelwick value\n");
}

TEST_F(PelwickAppTest, AFirstStartWhoseDialogIsCancelledEndsTheProgram) {
    // No answer was set for the settings dialog, so it counts as cancelled, and this ends the
    // program with 0, not with an error code.
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(m_pApp->MainFrame(), nullptr);
    EXPECT_EQ(m_platform.m_tray.IconCount(), 0u);
}

}  // namespace
}  // namespace pelwick::test
