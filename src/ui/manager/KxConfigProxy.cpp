/*
 * Keeps one proxy record in memory and moves it to and from the attributes of a single XML
 * element. setProxyInfo() replaces the record and save() writes the one held at that moment, so a
 * change has to be set before it is saved.
 */
#include "ui/manager/KxConfigProxy.h"

#include <QDomDocument>

#include "ui/manager/ConfigFiles.h"

namespace ui {
namespace manager {

namespace {

const char kFileName[] = "users/proxy.xml";

// The text form of a flag in the file; load() turns it back with flagAttribute().
QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

KxConfigProxy::KxConfigProxy(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

KxConfigProxy::~KxConfigProxy() = default;

bool KxConfigProxy::load()
{
    QDomDocument document;
    if (!readConfigDocument(m_dataDir + QLatin1String(kFileName), document))
        return false;
    const QDomElement element = document.firstChildElement(QStringLiteral("proxy"));
    if (element.isNull())
        return false;
    // Starts from the defaults, so nothing of the earlier record is mixed in: a text attribute
    // missing from the file comes out empty.
    ProxyInfo info;
    info.useProxy = flagAttribute(element, QStringLiteral("useproxy"));
    info.type = intAttribute(element, QStringLiteral("type"));
    info.addr = element.attribute(QStringLiteral("addr"));
    info.port = element.attribute(QStringLiteral("port"));
    info.validate = flagAttribute(element, QStringLiteral("validate"));
    info.user = element.attribute(QStringLiteral("user"));
    info.password = element.attribute(QStringLiteral("password"));
    m_info = info;
    return true;
}

bool KxConfigProxy::save()
{
    ConfigXmlWriter writer;
    QXmlStreamWriter &xml = writer.xml();
    // The element and attribute names have to stay the same as those load() asks for, or a saved
    // value would not be found again.
    xml.writeStartElement(QStringLiteral("proxy"));
    xml.writeAttribute(QStringLiteral("useproxy"), flagText(m_info.useProxy));
    xml.writeAttribute(QStringLiteral("type"), QString::number(m_info.type));
    xml.writeAttribute(QStringLiteral("addr"), m_info.addr);
    xml.writeAttribute(QStringLiteral("port"), m_info.port);
    xml.writeAttribute(QStringLiteral("validate"), flagText(m_info.validate));
    xml.writeAttribute(QStringLiteral("user"), m_info.user);
    xml.writeAttribute(QStringLiteral("password"), m_info.password);
    xml.writeEndElement();
    return writeConfigFile(m_dataDir + QLatin1String(kFileName), writer.finish(), FileAccess::OwnerOnly,
                           freshSaveError());
}

bool KxConfigProxy::setProxyInfo(const ProxyInfo &info)
{
    // The record is taken whole and as given, type and port included, so the result is true on
    // every call.
    m_info = info;
    return true;
}

} // namespace manager
} // namespace ui
