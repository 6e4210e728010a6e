#pragma once

#include <map>
#include <string>

#include <QColor>
#include <QString>

namespace canvas {
namespace manager {

// The process-wide colour scheme: colour ids to colours. Eleven built-in
// colours, then "schemas/color.xml", which adds colours and aliases and may
// replace built-in ones. An id without a colour gives a neutral grey.
class ColorManager
{
public:
    static ColorManager &instance();

    // Enters the built-in colours and reads the scheme at the path (a disk
    // path); without a readable file only the built-in colours exist.
    explicit ColorManager(const QString &schemePath);
    ColorManager(const ColorManager &) = delete;
    ColorManager &operator=(const ColorManager &) = delete;

    // The colour of the id after one alias step; grey (128, 128, 128) when
    // that id has none. The reference stays valid for the life of the
    // catalogue.
    const QColor &color(int id) const;
    // Components are clamped to 0-255; the name is not kept.
    void setColor(int id, int red, int green, int blue, int alpha, const std::string &name);
    // Reads the file again: entries are added and replaced, never removed.
    void reload();
    // The alias target of the id, one step only, or the id itself.
    int resolve(int id) const;

private:
    void load();

    QString m_schemePath;
    std::map<int, QColor> m_colors;
    std::map<int, int> m_colorAliases;
};

} // namespace manager
} // namespace canvas
