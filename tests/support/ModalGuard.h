#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

class QWidget;

namespace kxtest {

// A modal window that a test did not ask for fails that test at once and is
// closed: nobody would answer it, and the test would wait under its loop for
// ever (a reconnect box over a page while the test waits for a push).
//
// The guard watches the application object for the Show of a modal window.
// Every modal run shows its window before its loop starts, whoever runs the
// loop (QDialog::exec, a pop-up's exec, a message box, a widget made modal
// and shown under a nested QEventLoop), so the failure names the test that
// was running when it opened. The close is queued: it reaches the window
// from inside the loop that runs it, where a close ends the run, and the
// code after the run goes on as after a cancel.
//
// Every widget test program has it: kx_add_test links the guard into them
// all, and it installs itself when the application object is made (the
// programs that run the real start-up make theirs inside a test).
class ModalGuard : public QObject
{
public:
    // What a window says beyond its title and its child widgets' texts
    // (a canvas draws its own), or nothing.
    using TextOf = std::function<QString(const QWidget &)>;

    // While one lives, modal windows are the test's own: it answers them.
    class Expected
    {
    public:
        Expected();
        ~Expected();
        Expected(const Expected &) = delete;
        Expected &operator=(const Expected &) = delete;
    };

    // On the application object, once.
    static void install();
    static void addTextOf(TextOf textOf);
    // The window's class, title and text, as the failure names them.
    static std::string describe(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ModalGuard(QObject *parent);

    static void closeLater(QWidget &window);
};

} // namespace kxtest
