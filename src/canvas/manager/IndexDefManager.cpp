/*
 * Loads the indicator definitions into a map keyed by id and answers lookups, ordered walks and
 * page lists from it. Loading parses the file, builds a separate table through readDocument and
 * swaps it in at the end. Lookups return references into the map or to shared empty definitions,
 * so callers need no null check. Those references stay valid because load runs only in the
 * constructor and in getInstance, before the manager is handed out.
 */
#include "canvas/manager/IndexDefManager.h"

#include <exception>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "canvas/manager/PageKinds.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace manager {

namespace {

using client2::kxlib::KxLogger;

const char kOrderId[] = "indexs_order";

const IndexDesc &missingDesc()
{
    static const IndexDesc desc;
    return desc;
}

const IndexDesc &endDesc()
{
    static const IndexDesc desc;
    return desc;
}

} // namespace

IndexDefManager &IndexDefManager::getInstance()
{
    // The user's copy that the server fills, else the file shipped with the
    // client, so that a session the server sent none still has its charts.
    static IndexDefManager manager(ui::manager::PathManager::getInstance().indexDescPath());
    // A second static makes the fallback run once, after the manager is constructed. If the
    // shipped file fails too, the manager stays empty.
    static const bool shippedChecked = [] {
        if (manager.m_descs.empty() && !ui::manager::PathManager::getInstance().rootFromCommandLine())
            manager.load(shippedPath());
        return true;
    }();
    (void)shippedChecked;
    return manager;
}

QString IndexDefManager::shippedPath()
{
    QString root = ui::manager::PathManager::getInstance().rootPath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QStringLiteral("conf/index_desc_qt.xml");
}

IndexDefManager::IndexDefManager(const QString &path)
{
    load(path);
}

bool IndexDefManager::load(const QString &path)
{
    try {
        QDomDocument document;
        if (!ui::manager::PathManager::loadXml(path, document)) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Indicator definitions: cannot read %s",
                                      path.toUtf8().constData());
            return false;
        }
        // Filled apart from m_descs, so an exception during reading leaves the current table
        // untouched.
        std::map<std::string, IndexDesc> descs;
        readDocument(document, descs);
        m_descs.swap(descs);
        return true;
    } catch (const std::exception &e) {
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR, "Indicator definitions: %s kept out: %s",
                                  path.toUtf8().constData(), e.what());
    }
    return false;
}

void IndexDefManager::readDocument(const QDomDocument &document, std::map<std::string, IndexDesc> &descs)
{
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("index"));
    for (int i = 0; i < elements.size(); ++i) {
        IndexDesc desc;
        desc.fromXml(elements.at(i).toElement());
        // The last element of an id wins.
        descs[desc.id] = desc;
    }
}

const IndexDesc &IndexDefManager::find(const std::string &id) const
{
    const auto it = m_descs.find(id);
    return it == m_descs.end() ? missingDesc() : it->second;
}

const IndexDesc &IndexDefManager::next(const std::string &id, bool &atEnd) const
{
    // With definitions "a" and "b", an empty id gives "a", "a" gives "b", and "b" sets atEnd.
    auto it = m_descs.find(id);
    if (it != m_descs.end())
        ++it;
    else if (id.empty())
        it = m_descs.begin();
    if (it == m_descs.end()) {
        atEnd = true;
        return endDesc();
    }
    return it->second;
}

std::vector<std::string> IndexDefManager::indexOrder(int pageId) const
{
    std::vector<std::string> ids;
    // The order is carried in the drawer formulas of a definition with a reserved id. When that
    // definition is absent, find returns the empty one, whose exprs are empty, and the walk below
    // takes over.
    const std::vector<std::string> &order = find(kOrderId).drawerDesc.exprs;
    if (order.empty()) {
        bool atEnd = false;
        // atEnd must start false because next only ever sets it. Stepping by desc->id works
        // because readDocument stores each definition under its own id.
        for (const IndexDesc *desc = &next(std::string(), atEnd); !atEnd; desc = &next(desc->id, atEnd)) {
            if (isIndexForPage(pageId, *desc))
                ids.push_back(desc->id);
        }
        return ids;
    }
    for (const std::string &id : order) {
        const IndexDesc &desc = find(id);
        // The listed sequence is kept, so "b|a" offers b before a, and an id listed twice is
        // offered twice.
        if (desc.isValid() && isIndexForPage(pageId, desc))
            ids.push_back(id);
    }
    return ids;
}

QByteArray IndexDefManager::save() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    for (const auto &entry : m_descs) {
        QDomElement element = document.createElement(QStringLiteral("index"));
        entry.second.toXml(document, element);
        root.appendChild(element);
    }
    ui::manager::PathManager::addXmlDeclaration(document);
    return document.toByteArray(1);
}

} // namespace manager
} // namespace canvas
