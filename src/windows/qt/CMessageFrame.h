#pragma once

#include <functional>
#include <map>
#include <string>

#include <QMainWindow>

#include "windows/CPelwickDoc.h"

class QAction;
class QLabel;
class QPrinter;

namespace pelwick {

class CPelwickView;
class CQtMessageWindows;
class IMessageActions;

// What read and compose windows share: the menu with every item, the
// status bar with its panes, the text view, and the commands that do the
// same in both. An item is available only when something in the window
// handles its command; every other item shows disabled.
// User-interface thread only.
class CMessageFrame : public QMainWindow {
    Q_OBJECT

public:
    // The menu's command numbers, as the windows' resources number them.
    enum Command : int {
        kFileNew = 57600,
        kFileOpen = 57601,
        kFileClose = 57602,
        kFileSave = 57603,
        kFileSaveAs = 57604,
        kPrintSetup = 57606,
        kPrint = 57607,
        kPrintPreview = 57609,
        kAppExit = 57665,
        kEditUndo = 57643,
        kEditCut = 57635,
        kEditCopy = 57634,
        kEditPaste = 57637,
        kViewToolbar = 59392,
        kViewStatusBar = 59393,
        kHide = 32772,
        kDeleteMessage = 32775,
        kNewMessage = 32776,
        kWindowNew = 57648,
        kWindowCascade = 57650,
        kWindowTile = 57651,
        kWindowArrange = 57649,
        kHelpTopics = 57667,
        kAppAbout = 57664,
    };

    // The action of a menu command; null for a number the menu lacks.
    QAction* Action(int nCommand) const;

protected:
    // The document starts with the message; its requests go to the actions.
    CMessageFrame(CQtMessageWindows& windows, IMessageActions& actions, CPelwickView* pView,
                  const char* pszFrameTitle);

    // From here on the item is available and runs the handler.
    void Handle(int nCommand, std::function<void()> fnHandler);
    // The caption: the frame's own title, " - " and the document's title.
    void ShowCaption();
    // Save, or Save As for a document without a file; false when not saved.
    bool SaveDocument();
    void ShowStatus(const QString& strText);
    void ClearStatus();

    // Whether anything was typed since the window opened or was saved.
    virtual bool IsEdited() const;
    virtual void MarkUnedited();
    // Asked before the window goes when it was edited; false keeps it
    // open. Without an override nothing is asked.
    virtual bool MayCloseEdited() { return true; }

    void closeEvent(QCloseEvent* pEvent) override;

    CQtMessageWindows& m_windows;
    IMessageActions& m_actions;
    CPelwickView* m_pView;  // owned by the window
    CPelwickDoc m_doc;

private:
    void BuildMenus();
    void BuildStatusBar();
    void WireEditCommands();
    void HandleSharedCommands();
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSaveAs();
    bool WriteTo(const std::string& strPath);
    void TakeFileTitle(const std::string& strPath);
    void OnPrintSetup();
    void OnAbout();

    std::map<int, QAction*> m_commands;
    std::string m_strPath;  // the document's file, once it has one
    const char* m_pszFrameTitle;
    QLabel* m_pMessagePane = nullptr;
};

}  // namespace pelwick
