/*
 * Keeps the split containers' state in memory and moves it between there and an XML file in the
 * user's folder. load merges the file into m_containers by id, and save writes the whole map back
 * as a new document. Because load only adds and replaces, resetForUser has to come first when the
 * user changes, or the previous user's containers would remain and be saved with the new one's.
 */
#include "ui/manager/KxSpliterConfig.h"

#include <QDomDocument>

#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "ui_config.xml";
const char kRoot[] = "uipara";
// Spelled as the files have always spelled it.
const char kContainer[] = "split_containter";

} // namespace

KxSpliterConfig::KxSpliterConfig(UserContext *userContext)
    : m_userContext(userContext)
{
    setFlags(ConfigReloadForUser | ConfigSaveForUser);
}

KxSpliterConfig::~KxSpliterConfig() = default;

void KxSpliterConfig::resetForUser()
{
    m_containers.clear();
}

bool KxSpliterConfig::load()
{
    const QString path = userRamFile(m_userContext, kFileName);
    QDomDocument document;
    if (path.isEmpty() || !readConfigDocument(path, document))
        return false;
    // A declaration or a comment may stand before the root.
    QDomElement root;
    for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() == QLatin1String(kRoot)) {
            root = node.toElement();
            break;
        }
    }
    // A readable document without the expected root is no failure: it changes nothing.
    if (root.isNull())
        return true;

    // Any tag is a container; one without an id names none and is skipped.
    for (QDomElement container = root.firstChildElement(); !container.isNull();
         container = container.nextSiblingElement()) {
        if (!container.hasAttribute(QStringLiteral("id")))
            continue;
        // Starts empty for each container, so a value that the file lacks does not survive from
        // the state it replaces.
        SplitterState state;
        state.frontOpen = intAttribute(container, QStringLiteral("frontOpen")) > 0;
        for (QDomElement value = container.firstChildElement(); !value.isNull();
             value = value.nextSiblingElement())
            state.values.insert(value.tagName(), intText(value.text()));
        // insert overwrites, so of two containers with the same id in the file the later one
        // counts.
        m_containers.insert(intAttribute(container, QStringLiteral("id")), state);
    }
    return true;
}

bool KxSpliterConfig::save()
{
    const QString path = userRamFile(m_userContext, kFileName);
    // Without a path there is nowhere to write, and the containers stay in memory only.
    if (path.isEmpty())
        return false;
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    xml.writeStartElement(QLatin1String(kRoot));
    // The map yields ascending ids, whatever order the file had: containers read as 7, 2 are
    // written as 2, 7.
    for (auto container = m_containers.cbegin(); container != m_containers.cend(); ++container) {
        // The tag a container was read with is not kept; each is written under this one name,
        // which load accepts like any other.
        xml.writeStartElement(QLatin1String(kContainer));
        xml.writeAttribute(QStringLiteral("id"), QString::number(container.key()));
        xml.writeAttribute(QStringLiteral("frontOpen"),
                           container->frontOpen ? QStringLiteral("1") : QStringLiteral("0"));
        for (auto value = container->values.cbegin(); value != container->values.cend(); ++value)
            xml.writeTextElement(value.key(), QString::number(value.value()));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // Both elements must be closed before finish hands over the text to be written.
    return writeConfigFile(path, writer.finish());
}

} // namespace manager
} // namespace ui
