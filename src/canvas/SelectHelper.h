#pragma once

#include <string>

#include <QObject>

namespace canvas {

// Carries a choice made in a pop-up (a sector picked in a menu's chooser) to
// whoever listens: the pop-ups emit sigSelect, the listener takes
// sigNotifySelect, so the pop-up never knows its listener.
class SelectHelper : public QObject
{
    Q_OBJECT

public:
    SelectHelper();
    ~SelectHelper() override;

signals:
    void sigSelect(std::string key);
    void sigNotifySelect(std::string key);
};

} // namespace canvas
