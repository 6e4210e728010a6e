// The modal guard: a modal window the test did not expect fails the test at
// once, named, and its run ends, however the window is run; one the test
// expects is the test's to answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "support/ModalGuard.h"

namespace {

using kxtest::ModalGuard;

// The failures reported while what is given runs.
std::vector<std::string> failuresOf(const std::function<void()> &run)
{
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < failures.size(); ++i)
        messages.push_back(failures.GetTestPartResult(i).message());
    return messages;
}

// The same for a run that opens a modal window the guard must close.
// Should the guard leave it open, a call queued after the guard's own
// closes it, so that a broken guard fails the test instead of hanging it.
std::vector<std::string> failuresOfUnanswered(const std::function<void()> &run, bool &leftOpen)
{
    leftOpen = false;
    const auto lastResort = std::make_shared<std::function<void(bool)>>();
    *lastResort = [&leftOpen, lastResort](bool again) {
        // Its first turn in the modal's loop comes before the guard's
        // close, which the window's show queued; its second after.
        if (again) {
            QMetaObject::invokeMethod(
                qApp, [lastResort] { (*lastResort)(false); }, Qt::QueuedConnection);
            return;
        }
        // A dialog run while shown before is modal to itself alone: Qt
        // does not list it as the active modal widget.
        QWidget *modal = QApplication::activeModalWidget();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!modal && window->isVisible() && window->isModal())
                modal = window;
        }
        if (modal) {
            leftOpen = true;
            modal->close();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(QDialog::Rejected);
        }
    };
    QMetaObject::invokeMethod(
        qApp, [lastResort] { (*lastResort)(true); }, Qt::QueuedConnection);
    const std::vector<std::string> failures = failuresOf(run);
    *lastResort = [](bool) {};
    return failures;
}

// A run that ends when its window closes, as a widget's own modal loop does.
class CloseEndsLoop : public QObject
{
public:
    explicit CloseEndsLoop(QEventLoop &loop)
        : m_loop(loop)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_loop.exit(QDialog::Rejected);
        return false;
    }

private:
    QEventLoop &m_loop;
};

// A dialog with a title and a label.
std::unique_ptr<QDialog> dialog(const QString &title, const QString &text)
{
    auto window = std::make_unique<QDialog>();
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(text));
    return window;
}

TEST(ModalGuardTest, AModalWindowNobodyExpectedFailsTheTestNamedAndItsRunEnds)
{
    struct Way
    {
        const char *name;
        std::function<void()> run;
        const char *className;
        const char *title;
        const char *text;
    };
    int result = -1;
    const Way ways[] = {
        {"QDialog::exec",
         [&result] {
             const auto window = dialog(QStringLiteral("断开"), QStringLiteral("点击可重连服务器"));
             result = window->exec();
         },
         "QDialog", "断开", "点击可重连服务器"},
        {"QDialog::exec on a dialog shown before",
         [&result] {
             const auto window = dialog(QStringLiteral("已显示"), QStringLiteral("先显示后运行"));
             window->show();
             result = window->exec();
         },
         "QDialog", "已显示", "先显示后运行"},
        {"a message box's own run",
         [&result] {
             result = QMessageBox::question(nullptr, QStringLiteral("提示"), QStringLiteral("是否保存?"));
         },
         "QMessageBox", "提示", "是否保存?"},
        {"a widget made modal under a nested loop",
         [&result] {
             QWidget window;
             window.setWindowTitle(QStringLiteral("等待"));
             window.setWindowModality(Qt::ApplicationModal);
             new QLabel(QStringLiteral("请稍候"), &window);
             QEventLoop loop;
             CloseEndsLoop closeEnds(loop);
             window.installEventFilter(&closeEnds);
             window.show();
             result = loop.exec();
             window.removeEventFilter(&closeEnds);
         },
         "QWidget", "等待", "请稍候"},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        result = -1;
        bool leftOpen = false;
        const std::vector<std::string> failures = failuresOfUnanswered(way.run, leftOpen);
        EXPECT_FALSE(leftOpen) << "the guard left the window open";
        ASSERT_EQ(failures.size(), 1u);
        const std::string &message = failures.front();
        for (const char *part : {way.className, way.title, way.text})
            EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
        // The run ended as a cancel ends it.
        EXPECT_NE(result, int(QDialog::Accepted));
        EXPECT_NE(result, int(QMessageBox::Yes));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(ModalGuardTest, AModalWindowTheTestExpectsIsItsOwnToAnswer)
{
    int result = -1;
    const std::vector<std::string> failures = failuresOf([&result] {
        const ModalGuard::Expected expected(QDialog::staticMetaObject, 1);
        const auto window = dialog(QStringLiteral("确认"), QStringLiteral("确定吗?"));
        QPointer<QDialog> answered(window.get());
        QMetaObject::invokeMethod(
            window.get(),
            [answered] {
                // Answered after a close the guard would have queued.
                QMetaObject::invokeMethod(
                    answered, [answered] { answered->accept(); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        result = window->exec();
    });
    EXPECT_EQ(failures, std::vector<std::string>());
    EXPECT_EQ(result, int(QDialog::Accepted));

    // The scope over, the guard watches again.
    bool leftOpen = false;
    const std::vector<std::string> after = failuresOfUnanswered(
        [] {
            const auto window = dialog(QStringLiteral("再次"), QString());
            window->exec();
        },
        leftOpen);
    EXPECT_EQ(after.size(), 1u);
    EXPECT_FALSE(leftOpen);
}

// A scope expects windows by their kind or their text, as many as it says:
// any other fails the test named and is closed, however many scopes live.
TEST(ModalGuardTest, AScopeTakesOnlyTheWindowsItNames)
{
    // Runs a dialog that answers itself, unless the guard ends it first.
    const auto runAnswered = [](QDialog &window) {
        QPointer<QDialog> answered(&window);
        QMetaObject::invokeMethod(
            &window,
            [answered] {
                QMetaObject::invokeMethod(
                    answered,
                    [answered] {
                        if (answered && answered->isVisible())
                            answered->accept();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return window.exec();
    };
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<ModalGuard::Expected>()> scope;
        // The runs, each a message box or a dialog with its text.
        std::vector<std::pair<bool, const char *>> runs;
        // Which of them the guard fails.
        std::vector<bool> failed;
    };
    const Case cases[] = {
        {"by kind: a message box expected, a dialog comes",
         [] { return std::make_unique<ModalGuard::Expected>(QMessageBox::staticMetaObject); },
         {{true, "保存?"}, {false, "断开"}},
         {false, true}},
        {"by kind, once: the second run fails",
         [] { return std::make_unique<ModalGuard::Expected>(QDialog::staticMetaObject, 1); },
         {{false, "一"}, {false, "二"}},
         {false, true}},
        {"by text",
         [] { return std::make_unique<ModalGuard::Expected>(QStringLiteral("确定删除")); },
         {{false, "确定删除板块?"}, {false, "无法改名"}},
         {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ModalGuard::Expected> scope = c.scope();
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            SCOPED_TRACE(c.runs[i].second);
            int result = -1;
            const auto run = [&] {
                if (c.runs[i].first) {
                    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                                    QString::fromUtf8(c.runs[i].second), QMessageBox::Ok);
                    result = runAnswered(box);
                } else {
                    const auto window = dialog(QStringLiteral("对话"), QString::fromUtf8(c.runs[i].second));
                    result = runAnswered(*window);
                }
            };
            // One the guard must end is ended all the same if it does not.
            bool leftOpen = false;
            const std::vector<std::string> failures
                = c.failed[i] ? failuresOfUnanswered(run, leftOpen) : failuresOf(run);
            EXPECT_FALSE(leftOpen);
            if (c.failed[i]) {
                ASSERT_EQ(failures.size(), 1u);
                EXPECT_NE(failures.front().find(c.runs[i].second), std::string::npos) << failures.front();
                EXPECT_NE(result, int(QDialog::Accepted));
            } else {
                EXPECT_EQ(failures, std::vector<std::string>());
                EXPECT_EQ(result, int(QDialog::Accepted));
            }
        }
    }
}

} // namespace
