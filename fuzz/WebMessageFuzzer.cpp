// What pages and the settings hand the web pop-up: the text of a page's
// message (code 1, "title=A&size=400,300") and the allow-list setting of
// client.ini.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "FuzzInput.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebMessageText.h"

namespace {

using canvas::popview::WebAllowList;

// A size is either usable or none at all; a title has no blanks left.
void checkMessage(const QString &text)
{
    const canvas::popview::WebMessageFields fields = canvas::popview::parseWebMessageText(text);
    if (fields.sizeValid && (!fields.hasSize || fields.size.width() <= 0 || fields.size.height() <= 0))
        std::abort();
    if (!fields.sizeValid && fields.size != QSize())
        std::abort();
    for (const QChar c : fields.title) {
        if (c.isSpace())
            std::abort();
    }
    if (!fields.hasTitle && !fields.title.isEmpty())
        std::abort();
}

// Every origin kept is https or loopback http and lets its own address
// through; nothing else gets through an empty list.
void checkAllowList(const QString &text)
{
    WebAllowList list;
    const int kept = list.addOrigins(text);
    if (kept != list.origins().size())
        std::abort();
    for (const QString &origin : list.origins()) {
        if (!origin.startsWith(QLatin1String("https://")) && !origin.startsWith(QLatin1String("http://")))
            std::abort();
    }
    for (const QString &entry :
         text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        WebAllowList single;
        if (!single.addOrigin(entry))
            continue;
        // An entry is taken without the blanks around it, of any kind.
        const QString trimmed = entry.trimmed();
        const QUrl url = trimmed.contains(QLatin1String("://"))
            ? QUrl(trimmed, QUrl::StrictMode)
            : QUrl(QLatin1String("https://") + trimmed, QUrl::StrictMode);
        if (!single.allows(url) || !list.allows(url))
            std::abort();
        if (WebAllowList().allows(url))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (kxfuzz::silenceLogging(), true);
    (void)silenced;
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const std::vector<unsigned char> rest = input.rest();
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(rest.data()), static_cast<int>(rest.size()));
    if (mode % 2 == 0)
        checkMessage(text);
    else
        checkAllowList(text);
    return 0;
}
