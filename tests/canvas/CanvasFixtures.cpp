#include "CanvasFixtures.h"

#include <cstdlib>

#include <QPainter>
#include <QPixmap>

#include "ui/manager/PathManager.h"

namespace kxtest {

void CanvasRuntime::SetUp()
{
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
}

void RecordingCanvas::drawContent()
{
    ++paints;
    if (!fill.isValid())
        return;
    QPixmap *device = paintDevice();
    if (!device)
        return;
    QPainter painter(device);
    painter.fillRect(geometry(), fill);
}

bool nearColor(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

} // namespace kxtest
