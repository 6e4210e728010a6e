/*
 * Builds a table of ready-made fonts from an XML scheme and keeps their pixel sizes in step with
 * the window height. Loading passes each element through a FontDesc to addFont, which files it
 * either as an alias or as a full record with its own QFont. Look-ups follow an alias to its
 * target's font, while scale factors are looked up by the id as given. Resizing recomputes sizes
 * from the unscaled base sizes, so loading has to come first.
 */
#include "canvas/skin/FontManager.h"

#include <cmath>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

#include "canvas/manager/AttributeHelpers.h"
#include "platform/FontFallback.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

namespace {

// The exact product of a size and a factor, truncated towards zero. Rounding
// the product first would carry 12 x (1024 / 768), which lies just below 16,
// up to 16; the scheme's sizes have always come out at 15 there.
int truncatedProduct(int size, double factor)
{
    const double product = size * factor;
    double truncated = std::trunc(product);
    // The fused multiply-add rounds only once, so this is the exact rounding error of product:
    // negative when the true value lies below it, positive when above.
    const double error = std::fma(static_cast<double>(size), factor, -product);
    // Truncation can only go wrong when rounding landed on a whole number. For 12 at a height of
    // 1024, product is 16 and error is negative, so the result is 15.
    if (truncated == product && product > 0 && error < 0)
        truncated -= 1;
    else if (truncated == product && product < 0 && error > 0)
        truncated += 1;
    return static_cast<int>(truncated);
}

} // namespace

void FontDesc::fromXml(const QDomElement &element)
{
    readIntAttribute(element, "id", id);
    readStringAttribute(element, "name", name);
    readStringAttribute(element, "family", family);
    readIntAttribute(element, "size", size);
    readIntAttribute(element, "weight", weight);
    readIntAttribute(element, "italic", italic);
    readIntAttribute(element, "underline", underline);
    readIntAttribute(element, "fix", fix);
    readIntAttribute(element, "refid", refid);
}

void FontDesc::toXml(QDomDocument &, QDomElement &element) const
{
    writeIntAttribute(element, "id", id);
    writeIntAttribute(element, "refid", refid);
    // The refid is written in both cases, because -1 is what addFont tests to tell a full record
    // from an alias.
    if (refid == -1) {
        writeStringAttribute(element, "family", family);
        writeIntAttribute(element, "size", size);
        writeIntAttribute(element, "weight", weight);
        writeIntAttribute(element, "italic", italic);
        writeIntAttribute(element, "underline", underline);
        writeIntAttribute(element, "fix", fix);
    } else {
        writeStringAttribute(element, "name", name);
    }
}

FontManager &FontManager::instance()
{
    // The path is asked for once, at the first call; a later change of path does not reload the
    // scheme.
    static FontManager manager(ui::manager::PathManager::getInstance().fontSchemePath());
    return manager;
}

FontManager::FontManager(const QString &schemePath)
{
    load(schemePath);
}

void FontManager::load(const QString &schemePath)
{
    QDomDocument document;
    QFile file(schemePath);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(file.readAll());
    // Elements come in document order, which matters to addFont: a later record with the same id
    // replaces the earlier font.
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("font"));
    for (int i = 0; i < elements.size(); ++i) {
        FontDesc desc;
        desc.fromXml(elements.at(i).toElement());
        addFont(desc);
    }
    m_xFactor = 1.0;
    m_yFactor = 1.0;
}

void FontManager::addFont(const FontDesc &desc)
{
    if (desc.refid != -1) {
        // Only a target read earlier can make the alias fixed.
        m_aliases[desc.id] = desc.refid;
        // The mark is copied to the alias because xFactor and yFactor test the id they are given,
        // without resolving it.
        if (m_fixedIds.count(desc.refid) > 0)
            m_fixedIds.insert(desc.id);
        return;
    }
    m_descs[desc.id] = desc;
    createFont(desc.id, desc.family, desc.size, desc.weight, desc.italic, desc.underline);
    if (desc.fix != 0)
        m_fixedIds.insert(desc.id);
}

void FontManager::createFont(int id, const std::string &family, int size, int weight, int italic,
                             int underline)
{
    // A Windows family the machine lacks keeps its name and draws in the
    // installed CJK face.
    platform::substituteMissingFontFamily(QString::fromStdString(family));
    QFont font(QString::fromStdString(family), -1, weight, italic != 0);
    // The toolkit ignores (and warns about) sizes below one pixel.
    if (size > 0)
        font.setPixelSize(size);
    font.setUnderline(underline != 0);
    m_fonts[id] = font;
    // Kept apart from the font, whose pixel size setScreenSize overwrites; scaling from this value
    // each time keeps truncation losses from adding up over resizes.
    m_baseSizes[id] = size;
}

const QFont &FontManager::font(int id) const
{
    auto found = m_fonts.find(resolve(id));
    // The default is looked up directly, not through the aliases, so it needs a full record of its
    // own.
    if (found == m_fonts.end())
        found = m_fonts.find(kDefaultFontId);
    return found == m_fonts.end() ? m_defaultFont : found->second;
}

double FontManager::xFactor(int id) const
{
    return m_fixedIds.count(id) > 0 ? 1.0 : m_xFactor;
}

double FontManager::yFactor(int id) const
{
    return m_fixedIds.count(id) > 0 ? 1.0 : m_yFactor;
}

void FontManager::setScreenSize(const QSize &size)
{
    m_xFactor = size.width() / 1024.0;
    m_yFactor = size.height() / 768.0;
    for (auto &entry : m_fonts) {
        if (m_fixedIds.count(entry.first) > 0)
            continue;
        const int pixels = truncatedProduct(m_baseSizes[entry.first], m_yFactor);
        // In a very low window the product can truncate to 0, as 12 does at a height of 60; the
        // font then keeps its previous size.
        if (pixels > 0)
            entry.second.setPixelSize(pixels);
    }
}

int FontManager::resolve(int id) const
{
    const auto found = m_aliases.find(id);
    return found == m_aliases.end() ? id : found->second;
}

QByteArray FontManager::toXml() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    ui::manager::PathManager::addXmlDeclaration(document);
    // Records come out in ascending id order with the sizes read from the scheme, not the scaled
    // ones.
    for (const auto &entry : m_descs) {
        QDomElement element = document.createElement(QStringLiteral("font"));
        entry.second.toXml(document, element);
        root.appendChild(element);
    }
    return document.toByteArray(1);
}

} // namespace manager
} // namespace canvas
