/*
 * Finds the family fontconfig matches to Simplified Chinese text and registers it with Qt as the
 * substitute for a family that is absent. The query runs once, at the first need, and its answer
 * is kept even when empty, so fonts installed later go unseen.
 */
#include "platform/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace platform {

namespace {

QString queryCjkFamily()
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=zh-cn"));
    if (!pattern)
        return QString();
    // FcFontMatch expects a pattern already completed by the configuration's rules and the
    // defaults, so both calls come before it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    // Both pointers will lead into match, so the family is copied out before match is destroyed.
    FcChar8 *name = nullptr;
    FcCharSet *charset = nullptr;
    // A face that cannot draw 中 is fontconfig's last resort, not a CJK font.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
        && FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch
        && FcCharSetHasChar(charset, 0x4E2D))
        family = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

QString cjkFallbackFamily()
{
    static const QString family = queryCjkFamily();
    return family;
}

void substituteMissingFontFamily(const QString &family)
{
    if (family.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!QFont::substitutes(family).isEmpty() || QFontDatabase().hasFamily(family))
        return;
    const QString cjk = cjkFallbackFamily();
    if (!cjk.isEmpty() && cjk != family)
        QFont::insertSubstitution(family, cjk);
}

} // namespace platform
