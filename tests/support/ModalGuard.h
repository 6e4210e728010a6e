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
// The guard watches the application object for the Show of a modal window,
// and every time the GUI thread's event loop is about to wait it looks for
// a modal run it has not judged yet: a window run modal while it was shown
// already (QDialog::exec on a shown dialog) gets no Show, and its loop would
// otherwise wait unseen. Whoever runs the loop (QDialog::exec, a pop-up's
// exec, a message box, a widget made modal and shown under a nested
// QEventLoop), the failure names the test that was running when it opened.
// The close is queued: it reaches the window from inside the loop that runs
// it, where a close ends the run, and the code after the run goes on as
// after a cancel.
//
// Every widget test program has it: kx_add_test links the guard into them
// all, and it installs itself when the application object is made (the
// programs that run the real start-up make theirs inside a test).
//
// It also holds every window shown to the rules a program adds (those that
// link the canvas framework: every window asks the window gate first).
class ModalGuard : public QObject
{
public:
    // What a window says beyond its title and its child widgets' texts
    // (a canvas draws its own), or nothing.
    using TextOf = std::function<QString(const QWidget &)>;
    // A rule every window shown keeps: what the window broke, or nothing.
    using ShowRule = std::function<std::string(const QWidget &)>;

    // While one lives, the modal windows it names are the test's own: it
    // answers them. A window is named by its kind (its class or a base of
    // it) or by a text that its title or texts hold; with a count, only that
    // many runs of such windows, and the one after fails as any other.
    // Any other modal window still fails the test and is closed. Scopes
    // nest; the innermost that names a window takes it.
    class Expected
    {
    public:
        static constexpr int kAny = -1;
        explicit Expected(const QMetaObject &kind, int count = kAny);
        explicit Expected(const QString &text, int count = kAny);
        ~Expected();
        Expected(const Expected &) = delete;
        Expected &operator=(const Expected &) = delete;

        // Takes the window's run when it names the window and has runs left.
        bool take(const QWidget &window);
        // The runs it took.
        int taken() const { return m_taken; }
        std::string what() const;

    private:
        const QMetaObject *m_kind = nullptr;
        QString m_text;
        int m_left = kAny;
        int m_taken = 0;
    };

    // On the application object, once.
    static void install();
    static void addTextOf(TextOf textOf);
    // From now on every window the program shows, modal or not, is held to
    // the rule: one that breaks it fails the test that was running.
    static void addShowRule(ShowRule rule);
    // The window's class, title and text, as the failure names them.
    static std::string describe(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ModalGuard(QObject *parent);

    // Each modal run once: at its Show, or before its loop first waits.
    void hookLoop();
    void judge(QWidget &window);
    void judgeUnseenRuns();

    bool m_hooked = false;
    static void closeLater(QWidget &window);
};

} // namespace kxtest
