#pragma once

// An X display of the benchmark's own, of a screen size, with openbox
// managing it: Xvfb started on a free display number, which DISPLAY names
// for the object's life (the programs started meanwhile, and the tests'
// helpers made meanwhile, go there); the display that was named before is
// named again at its end.
#include <unistd.h>

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>

#include "support/SignalWaiter.h"
#include "support/WindowManager.h"

namespace kxbench {

class OwnDisplay
{
public:
    explicit OwnDisplay(const QSize &screen)
        : m_before(qgetenv("DISPLAY"))
    {
        int numbers[2];
        if (pipe(numbers) != 0)
            return;
        // Xvfb writes the number it took to the descriptor, once it listens.
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QString::number(numbers[1]), QStringLiteral("-screen"),
                               QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        const bool started = m_server.waitForStarted(kxtest::kEventTimeoutMs);
        close(numbers[1]);
        QByteArray number;
        char c = 0;
        // A read that blocks ends when Xvfb writes the line or ends.
        while (started && read(numbers[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(numbers[0]);
        if (number.isEmpty())
            return;
        qputenv("DISPLAY", ":" + number);
        m_manager = std::make_unique<kxtest::WindowManager>();
        m_valid = m_manager->startForOtherPrograms();
    }

    ~OwnDisplay()
    {
        m_manager.reset();
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(kxtest::kEventTimeoutMs))
                m_server.kill();
            m_server.waitForFinished(kxtest::kEventTimeoutMs);
        }
        qputenv("DISPLAY", m_before);
    }

    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;

    // Xvfb runs and openbox manages its screen.
    bool isValid() const { return m_valid; }

private:
    QByteArray m_before;
    QProcess m_server;
    std::unique_ptr<kxtest::WindowManager> m_manager;
    bool m_valid = false;
};

} // namespace kxbench
