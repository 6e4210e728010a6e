/*
 * Makes each share request good for one capture: slotShare marks it and emits sigVis, and
 * slotComplete takes the next result, loads the picture from its file and shows it in a thumbnail
 * made on first use and then reused.
 */
#include "app/ScreenshotShareStandIn.h"

#include <QPixmap>
#include <QWidget>

#include "canvas/popview/ThumbnailsView.h"
#include "ui/manager/PathManager.h"

namespace app {

namespace {

const QPoint kThumbnailOffset(20, 20);

} // namespace

ScreenshotShareStandIn::ScreenshotShareStandIn(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

ScreenshotShareStandIn::~ScreenshotShareStandIn()
{
    // Null once the thumbnail has been destroyed elsewhere; the delete then does nothing.
    delete m_thumbnail.data();
}

canvas::popview::ThumbnailsView *ScreenshotShareStandIn::thumbnail() const
{
    return m_thumbnail.data();
}

void ScreenshotShareStandIn::slotShare(bool share)
{
    if (!share)
        return;
    m_asked = true;
    emit sigVis(true);
}

void ScreenshotShareStandIn::slotComplete(bool accepted, const QRect &)
{
    // Captures other views asked for are theirs.
    if (!m_asked)
        return;
    // Cleared before the result is looked at, so a cancelled capture uses up the request too.
    m_asked = false;
    if (!accepted)
        return;
    const QPixmap picture(ui::manager::PathManager::getInstance().newImagePath(0));
    if (picture.isNull())
        return;
    if (!m_thumbnail) {
        m_thumbnail = new canvas::popview::ThumbnailsView(m_window.data());
        m_thumbnail->buildUi();
    }
    m_thumbnail->setThumbnail(picture, kThumbnailOffset);
    m_thumbnail->show();
}

} // namespace app
