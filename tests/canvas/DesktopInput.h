#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "CanvasFixtures.h"
#include "support/ModalGuard.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

namespace canvas {
class Canvas;
namespace popview {
class PopView;
}
} // namespace canvas

namespace kxtest {

// Tests under Xvfb that act as a person at a desktop: a window manager runs
// on the display and the pointer and keys go through the X server. A program
// that links this file has it as a global environment.
class DesktopEnvironment : public testing::Environment
{
public:
    // The manager starts here, with the program's statics, before main
    // makes the application object (see WindowManager::start).
    DesktopEnvironment();
    void SetUp() override;
    void TearDown() override;

    static X11Input &input();
    static WindowManager &manager();

private:
    std::unique_ptr<WindowManager> m_manager;
    bool m_managed = false;
};

// Where a canvas of a pop-up's content (or of any host) is on the screen.
QPoint globalCentre(const canvas::Canvas &canvas);

// Answers the modal pop-ups that come, in turn, through the X server: each
// step gets the pop-up once it is exposed and active. Runs from a timer, so
// it acts inside the modal loops the code under test opens. Once started,
// its test expects one modal pop-up run for each step (ModalGuard); a run
// beyond them fails the test and is closed.
class ModalAnswerer
{
public:
    using Step = std::function<void(canvas::popview::PopView &)>;

    void start(std::vector<Step> steps);
    // The steps not taken yet.
    std::size_t pending() const { return m_steps.size(); }
    int answered() const { return m_answered; }

private:
    std::vector<Step> m_steps;
    std::unique_ptr<ModalGuard::Expected> m_expected;
    QTimer m_timer;
    // Null once it is deleted: a box made anew may take its address.
    QPointer<QWidget> m_last;
    int m_answered = 0;
};

// A person's answers.
void typeAndReturn(canvas::popview::PopView &dialog, const std::string &text);
void pressEscape(canvas::popview::PopView &dialog);
void clickButton(canvas::popview::PopView &dialog, const QString &text);

} // namespace kxtest
