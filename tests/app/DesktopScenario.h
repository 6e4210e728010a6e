#pragma once

// kxterminal run in the test's own process (its start-up makes the
// application object) on a real X display under a window manager, with a
// person's pointer and keys going through the X server (XTEST). The person
// is a list of steps: each waits for what the screen must show, then acts.
// They run from a timer, so they act inside whichever modal loop the program
// has open, as a hand does; a step that waits too long ends the program
// with the step named. At every moment the program must keep the rule of
// storeOfAnotherThanTheKeptUser; a breach ends it too, named.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "canvas/Canvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/PopView.h"
#include "CanvasFixtures.h"
#include "InProcessRun.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"
#include "ui/manager/Manager.h"
#include "ui/manager/UserContext.h"

namespace kxtest {

// X keysyms the steps type.
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyKeypadEnter = 0xff8d;
constexpr std::uint32_t kKeyEscape = 0xff1b;
constexpr std::uint32_t kKeyControl = 0xffe3;
constexpr std::uint32_t kKeyAlt = 0xffe9;
constexpr std::uint32_t kKeyF4 = 0xffc1;

// Every descriptor open now closes in a program this process starts.
inline void keepOpenFilesFromChildren()
{
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return;
    while (const dirent *entry = readdir(descriptors)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > 2 && fd != dirfd(descriptors))
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    closedir(descriptors);
}

// The program runs once in a process: a test program of several runs
// starts itself again for each test, unless a filter names the tests to run
// here. After testing::InitGoogleTest; the exit code of the program.
inline int runEachTestInAProcessOfItsOwn()
{
    if (testing::GTEST_FLAG(filter) != "*")
        return RUN_ALL_TESTS();
    const testing::UnitTest &tests = *testing::UnitTest::GetInstance();
    int failed = 0;
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const testing::TestSuite &suite = *tests.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            const std::string filter = "--gtest_filter=" + name;
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child == 0) {
                execl("/proc/self/exe", "kxterminal-test", filter.c_str(), static_cast<char *>(nullptr));
                _exit(127);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
                || WEXITSTATUS(status) != 0) {
                std::printf("FAILED in a process of its own: %s\n", name.c_str());
                ++failed;
            }
        }
    }
    return failed == 0 ? 0 : 1;
}

// The files of this process's open descriptors whose name is name.
inline QStringList openFilesNamed(const QString &name)
{
    QStringList open;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &entry :
         descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = entry.symLinkTarget();
        if (QFileInfo(target).fileName() == name)
            open << target;
    }
    return open;
}

// The rule each moment of a scenario keeps: the quote store open, if any,
// is the one of the user whose login worked last, never one of a login on
// trial (every end, save and drop writes into the open store). What breaks
// it, or nothing. The program's services exist while its loops run.
inline std::string storeOfAnotherThanTheKeptUser()
{
    const QString kept = ui::manager::Manager::instance()->userContext()->getKeptUserPath();
    for (const QString &open : openFilesNamed(QStringLiteral("data.dat"))) {
        if (kept.isEmpty() || QFileInfo(open).dir().canonicalPath() != QDir(kept).canonicalPath())
            return "the quote store open is " + open.toStdString() + ", not in the folder of the user kept ("
                + kept.toStdString() + ")";
    }
    return std::string();
}

class DesktopScenario
{
public:
    struct Step
    {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
        int timeoutMs;
    };

    // The kinds of modal window the steps answer (ModalGuard): any other
    // that the program runs fails the test and is closed.
    void expectModal(const QMetaObject &kind) { m_modalKinds.push_back(&kind); }

    // Runs the program on the data folder with these steps as the person
    // at its desktop, and gives its exit code.
    int runKxterminal(const QString &data)
    {
        std::vector<std::unique_ptr<ModalGuard::Expected>> answered;
        for (const QMetaObject *kind : m_modalKinds)
            answered.push_back(std::make_unique<ModalGuard::Expected>(*kind));
        // The window manager takes the display before the program connects
        // to it, as on a person's desktop (see WindowManager::start); it must
        // not hold what the test opened before (the pipe whose end stops a
        // server child, for one).
        keepOpenFilesFromChildren();
        m_manager = std::make_unique<WindowManager>();
        if (!m_manager->start()) {
            m_failure = "openbox did not take the display";
            return -1;
        }
        s_running = this;
        qAddPreRoutine([] { s_running->begin(); });
        const int result = runKxterminalOn(data);
        end();
        s_running = nullptr;
        return result;
    }

    // From the application object's construction (qAddPreRoutine): the
    // steps start with the first event loop. Where that cannot be, the
    // program's first loop ends at once, as for a step waited for in vain.
    void begin()
    {
        const auto stop = [this](const char *why) {
            m_failure = why;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        };
        m_input = std::make_unique<X11Input>();
        if (!m_input->isValid()) {
            stop("the X server has no XTEST");
            return;
        }
        m_timer = new QTimer(qApp);
        QObject::connect(m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer->start(20);
    }

    // Steps may be added while others run: a step's action may plan the
    // next ones.
    void add(const std::string &what, std::function<bool()> ready, std::function<void()> act,
             int timeoutMs = kxtest::kEventTimeoutMs)
    {
        m_steps.push_back({what, std::move(ready), std::move(act), timeoutMs});
    }
    void then(const std::string &what, std::function<void()> act)
    {
        add(
            what, [] { return true; }, act);
    }
    // A click into the field (given when the step comes), then, once it has
    // the focus, its text replaced by what is typed.
    void fill(const std::string &what, std::function<QWidget *()> field, const std::string &text)
    {
        auto target = std::make_shared<QPointer<QWidget>>();
        then("a click into " + what, [this, field, target] {
            *target = field();
            if (*target)
                m_input->click((*target)->mapToGlobal((*target)->rect().center()));
        });
        add(
            "the focus in " + what, [target] { return *target && (*target)->hasFocus(); },
            [this, text] {
                m_input->chord(kKeyControl, 'a');
                m_input->type(text);
            });
    }

    X11Input &input() { return *m_input; }
    // Empty while every step came in time.
    const std::string &failure() const { return m_failure; }
    bool finished() const { return m_next >= m_steps.size() && m_failure.empty(); }
    // The steps taken, by name.
    const std::vector<std::string> &taken() const { return m_taken; }

    // Ends the window manager; the program has ended by then.
    void end()
    {
        delete m_timer.data();
        m_input.reset();
        m_manager.reset();
    }

private:
    // The scenario runKxterminal runs; the pre-routine takes no argument.
    static inline DesktopScenario *s_running = nullptr;

    void tick()
    {
        if (m_busy || !m_failure.empty())
            return;
        const std::string broken = storeOfAnotherThanTheKeptUser();
        if (!broken.empty()) {
            m_failure = broken + " after the step: " + (m_taken.empty() ? "none" : m_taken.back());
            QCoreApplication::exit(0);
            return;
        }
        if (m_next >= m_steps.size())
            return;
        const Step step = m_steps[m_next];
        if (!m_waiting) {
            m_waiting = true;
            m_since.start();
        }
        if (!step.ready()) {
            if (m_since.hasExpired(step.timeoutMs)) {
                m_failure = "waited in vain: " + step.what;
                // Every loop ends: the start-up takes the way of a dialog
                // closed, the main window's that of the program's end.
                QCoreApplication::exit(0);
            }
            return;
        }
        m_waiting = false;
        ++m_next;
        m_taken.push_back(step.what);
        m_busy = true;
        step.act();
        m_busy = false;
    }

    std::unique_ptr<WindowManager> m_manager;
    std::unique_ptr<X11Input> m_input;
    // The application object's: gone with it.
    QPointer<QTimer> m_timer;
    std::vector<Step> m_steps;
    std::vector<const QMetaObject *> m_modalKinds;
    std::size_t m_next = 0;
    bool m_waiting = false;
    bool m_busy = false;
    QElapsedTimer m_since;
    std::string m_failure;
    std::vector<std::string> m_taken;
};

// The visible, active top-level window of type T, if any.
template<typename T> T *activeWindowOf()
{
    auto *window = qobject_cast<T *>(QApplication::activeWindow());
    return window && window->isVisible() ? window : nullptr;
}

// Where the screen shows the middle of a canvas.
inline QPoint centreOf(const canvas::Canvas &canvas)
{
    return canvas.globalRect().center();
}

// Where the status bar of the page shown shows an entry (登录); a null
// point while there is none.
inline QPoint statusBarEntry(const QString &text)
{
    canvas::panel::GlobalPanel *panel = canvas::panel::GlobalPanel::instance();
    const std::shared_ptr<canvas::panel::BasePanel> page = panel ? panel->currentPage() : nullptr;
    if (!page || !page->hostWidget())
        return QPoint();
    // The page's own children: its tree, not the parts it names.
    for (const canvas::CanvasPtr &child : static_cast<const canvas::Canvas &>(*page).children()) {
        auto bar = std::dynamic_pointer_cast<canvas::index::NavigationBar>(child);
        if (!bar)
            continue;
        for (const canvas::index::BarItem &item : bar->items()) {
            if (item.getText() == text && item.getRect().width() > 1)
                return page->hostWidget()->mapToGlobal(item.getRect().center());
        }
    }
    return QPoint();
}

// Hovers, then clicks, as a hand does.
inline void clickAt(X11Input &input, const QPoint &at)
{
    input.moveTo(at - QPoint(3, 0));
    input.moveTo(at);
    input.click(at);
}

} // namespace kxtest
