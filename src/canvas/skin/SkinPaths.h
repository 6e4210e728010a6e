#pragma once

#include <QString>

namespace canvas {
namespace manager {

// Placeholder for the path manager of the client services until it lands:
// the three skin locations with its rules, over a root that defaults to the
// installation root (the application directory). They are disk paths, never
// paths of the in-memory file system.
class SkinPaths
{
public:
    // Tests and tools point the skin at another installation tree.
    static void setRootPath(const QString &root);

    // Root followed by "/schemas/img/".
    static QString imagePath();
    // Root followed by "/schemas/color.xml".
    static QString colorSchemePath();
    // Root followed by "/schemas/font.xml".
    static QString fontSchemePath();
};

} // namespace manager
} // namespace canvas
