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
        if (QWidget *modal = QApplication::activeModalWidget()) {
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
        const ModalGuard::Expected expected;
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

} // namespace
