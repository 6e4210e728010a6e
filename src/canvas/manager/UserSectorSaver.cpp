/*
 * Gathers requests to save the user configuration into one write on the next event-loop turn and
 * reports failures. schedule sets m_pending and queues a timer, and saveNow clears the flag,
 * writes, logs a failure and tells the user through notify. Messages go to the installed notifier,
 * or to a modal box when there is none.
 */
#include "canvas/manager/UserSectorSaver.h"

#include <QTimer>

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "kxlib/KxLogger.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/SaveFailures.h"

namespace canvas {
namespace manager {

namespace {

UserSectorSaver::Notifier &notifier()
{
    // Created on first use, so it can be set whatever the order in which other static objects are
    // built.
    static UserSectorSaver::Notifier shown;
    return shown;
}

} // namespace

UserSectorSaver &UserSectorSaver::instance()
{
    static UserSectorSaver saver;
    return saver;
}

void UserSectorSaver::setNotifier(Notifier notify)
{
    notifier() = std::move(notify);
}

void UserSectorSaver::notify(QWidget *parent, const QString &text)
{
    if (notifier()) {
        notifier()(parent, text);
        return;
    }
    popview::MessageBoxView box(parent, text);
    box.setButtons(3);
    box.createUi();
    box.exec();
}

bool UserSectorSaver::acceptName(QWidget *parent, const std::string &name)
{
    if (SectorManager::isValidSectorName(name))
        return true;
    notify(parent, QString::fromUtf8(kRefusedNameText));
    return false;
}

UserSectorSaver::UserSectorSaver(UserConfManager *conf, QObject *parent)
    : QObject(parent)
    , m_conf(conf)
{
}

UserSectorSaver::~UserSectorSaver() = default;

UserConfManager &UserSectorSaver::conf() const
{
    // Looked up on each call, so a manager set later is used from the next save on; null means the
    // process's own.
    return m_conf ? *m_conf : UserConfManager::getInstance();
}

void UserSectorSaver::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct saveNow in the meantime has cleared the flag, and the queued call then writes
        // nothing.
        if (m_pending)
            saveNow();
    });
}

bool UserSectorSaver::saveNow()
{
    // Cleared before writing, so a change made while the message box is open can schedule another
    // write.
    m_pending = false;
    client2::kxlib::FileWriteError error;
    if (conf().saveFile(&error)) {
        m_told = false;
        return true;
    }
    ++m_failures;
    client2::kxlib::KxLogger::logStandardFile(
        client2::kxlib::LOG_ERROR,
        error.inPlace
            ? "User sectors written to %s, but not confirmed on the disk (%s); written again at the "
              "next change"
            : "User sectors not written to %s (%s); kept in memory for the next write",
        conf().path().toUtf8().constData(), ui::manager::SaveFailures::reasonOf(error).toUtf8().constData());
    // Once per run of failures: every later change would repeat it.
    if (!m_told) {
        // Set before notify, because the modal box runs its own event loop and a save failing
        // there would open a second one. If two saves fail, one succeeds and one fails, the user
        // is told at the first and the last, while m_failures reaches 3.
        m_told = true;
        notify(nullptr, QString::fromUtf8(error.inPlace ? kUnconfirmedText : kSaveFailedText));
    }
    return false;
}

} // namespace manager
} // namespace canvas
