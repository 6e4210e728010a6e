#pragma once

#include <QString>

#include "canvas/panel/BaseIndicators.h"

namespace canvas {
namespace indicators {

// An indicator's name and description, in the add-indicator list.
class SimpleIndicators : public BaseIndicators
{
    Q_OBJECT

public:
    SimpleIndicators(const QString &name, const QString &description);

    QString name() const { return m_name; }
    QString description() const { return m_description; }

    void drawContent() override;
    void layout() override;

    // Where the description starts in a row of this rectangle.
    static int descriptionLeft(const QRect &row);

private:
    QString m_name;
    QString m_description;
};

} // namespace indicators
} // namespace canvas
