#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QSize>
#include <QString>
#include <QTimer>

#include "MarketSessionFixture.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "support/ModalGuard.h"

namespace canvas {
class WidgetCanvas;
namespace panel {
class GlobalPanel;
}
} // namespace canvas

namespace kxtest {

// The real commander logged in to the local market, with the main panel's
// sector tree loaded (the user-sector node included), the user's dialogs
// answered by the test and the user's messages recorded. The user sectors
// a test made are gone at its end: the sector tree is the process's.
class BrowseSessionTest : public MarketSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The market's shares of one market, as its list holds them.
    std::vector<canvas::browse::StockPair> shares(const std::string &market) const;
    // The sector code of the name among the user sectors; empty when none.
    std::string userSectorNamed(const std::string &name) const;
    // Shows the canvas alone in a host of that size.
    void host(const std::shared_ptr<canvas::Canvas> &canvas, const QSize &size);
    // The user configuration file of the logged-in user.
    QString userFile() const;

    // What a real message box showed: its text, the texts of its buttons in
    // their order, its size and whether it was on screen.
    struct ShownBox
    {
        bool shown = false;
        QString text;
        std::vector<QString> buttons;
        QSize size;
    };
    // Presses the button with that text in the next message box that runs
    // modally while the test runs, through the box's own mouse handling,
    // after noting what the box shows. That box is the test's (ModalGuard);
    // another fails the test.
    void pressInNextBox(ShownBox &seen, const QString &button);

    // The next modal dialogs as a user answers them, no stand-in runner: a
    // name dialog has the text typed over its field, then its "确定"
    // pressed; a message box has the button with that text pressed. Each
    // dialog met is logged in m_dialogLog as "name:<text in the field>" or
    // "box:<its text>"; until the test ends, a dialog no step expects is
    // logged as "unexpected:..." and cancelled, so a test never hangs in it.
    // The steps' dialogs are the test's (ModalGuard): one more of a kind
    // fails the test.
    struct DialogStep
    {
        bool nameDialog = false;
        QString text;
    };
    void answerInTurn(std::vector<DialogStep> steps);
    std::vector<QString> m_dialogLog;

    // What the user does in a name dialog: picks the entry (when not -1)
    // and types the text.
    struct Answer
    {
        QString text;
        int index = -1;
    };
    // The next name dialogs, one answer each; a dialog past the end is
    // cancelled. Other dialogs (message boxes) are confirmed.
    std::vector<Answer> m_answers;
    int m_dialogs = 0;
    std::vector<QString> m_messages;
    std::shared_ptr<canvas::panel::GlobalPanel> m_main;
    std::unique_ptr<canvas::WidgetCanvas> m_mainHost;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
    std::unique_ptr<QTimer> m_answering;
    std::vector<std::unique_ptr<QTimer>> m_boxPresses;
    std::vector<std::unique_ptr<ModalGuard::Expected>> m_expected;
    // The user's configuration, over the user's file, where the sectors are
    // written after a change (the process's own has no user in tests).
    std::unique_ptr<canvas::manager::StockSelection> m_selection;
    std::unique_ptr<canvas::manager::UserConfManager> m_conf;
};

} // namespace kxtest
