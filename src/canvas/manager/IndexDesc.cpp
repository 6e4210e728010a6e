/*
 * Reads one indicator definition from its XML element, writes it back and answers a few questions
 * about it. Reading takes the plain attributes first, then the title and drawer elements, and last
 * derives what depends on them: the aggregation function of each line and a pfield list of fixed
 * length. Codes that cannot be used are logged and replaced by take-last, so one bad code does not
 * cost the whole definition. The queries work on the fields as they stand and change nothing.
 */
#include "canvas/manager/IndexDesc.h"

#include <algorithm>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "canvas/manager/AttributeHelpers.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace manager {

namespace {

using client2::kxlib::KxLogger;

QDomElement elementAt(const QDomNodeList &list, int i)
{
    return list.at(i).toElement();
}

} // namespace

// A definition that was never read, such as the shared empty ones of IndexDefManager, also has a
// callable function for every line.
IndexDesc::IndexDesc()
{
    aggregators.fill(cycle::takeLast);
}

// Expects a fresh object, as readDocument gives it: titles are appended to those already held.
void IndexDesc::fromXml(const QDomElement &element)
{
    readStringAttribute(element, "id", id);
    readIntAttribute(element, "type", type);
    readStringAttribute(element, "name", name);
    readStringAttribute(element, "cname", cname);
    readStringAttribute(element, "ename", ename);
    readStringAttribute(element, "indicators", indicators);
    readStringAttribute(element, "classification", classification);
    readIntAttribute(element, "granularity", granularity);
    readStringAttribute(element, "authority", authority);
    readIntAttribute(element, "visual", visual);
    readIntAttribute(element, "drawer", drawer);
    readIntAttribute(element, "drawer_type", drawer_type);
    readIntAttribute(element, "minmax", minmax);
    readIntAttribute(element, "drawname", drawname);
    readIntAttribute(element, "setting", setting);
    readIntAttribute(element, "trade", trade);
    readStringAttribute(element, "tradeindex", tradeindex);
    readIntAttribute(element, "drawself", drawself);
    readDoubleListAttribute(element, "params", params);
    readStringListAttribute(element, "pbnames", pbnames);
    readStringListAttribute(element, "panames", panames);
    readDoubleListAttribute(element, "vspan", vspan);
    readIntListAttribute(element, "vindexshow", vindexshow);
    readIntListAttribute(element, "clrs", clrs);
    readIntListAttribute(element, "cycle_process", cycle_process);
    readIntAttribute(element, "td", td);
    readIntAttribute(element, "lp", lp);
    readIntAttribute(element, "tq", tq);
    readIntListAttribute(element, "pfield", pfield);
    readIntAttribute(element, "lastpos", lastpos);
    readIntAttribute(element, "center", center);

    // Must follow the reading of both names. The filled-in cname is also what toXml writes later.
    if (cname.empty())
        cname = name;

    const QDomNodeList titleElements = element.elementsByTagName(QStringLiteral("title"));
    for (int i = 0; i < titleElements.size(); ++i) {
        IndexTitle title;
        title.fromXml(elementAt(titleElements, i));
        titles.push_back(title);
    }
    const QDomNodeList drawerElements = element.elementsByTagName(QStringLiteral("drawer"));
    // All drawer elements go into the same drawerDesc, so a list attribute present in a later one
    // replaces that of an earlier one.
    for (int i = 0; i < drawerElements.size(); ++i)
        drawerDesc.fromXml(elementAt(drawerElements, i));

    // The definition file comes from the server: a code without a function,
    // or a line the table does not have, keeps take-last.
    aggregators.fill(cycle::takeLast);
    for (std::size_t k = 0; k < cycle_process.size(); ++k) {
        // The break gives one warning for the whole surplus instead of one per code. cycle_process
        // itself keeps its full length, so only aggregators is certain to hold usable entries.
        if (k >= aggregators.size()) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "Indicator %.100s: %d aggregation codes, those past %d ignored",
                                      id.c_str(), static_cast<int>(cycle_process.size()), kLineCount);
            break;
        }
        // An unknown code yields a null function, which must not reach the table. Its line keeps
        // the take-last set by the fill above, and the lines after it are still processed.
        if (const CycleProcess process = cycleProcessOf(cycle_process[k])) {
            aggregators[k] = process;
        } else {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "Indicator %.100s: unknown aggregation code %d of line %d, kept last",
                                      id.c_str(), cycle_process[k], static_cast<int>(k));
        }
    }
    // Pads a short or absent list with zeros and cuts a long one, so any line below kLineCount can
    // index it.
    pfield.resize(kLineCount, 0);
}

// Writes a subset of what fromXml reads. Among others, cycle_process, pfield, trade and indicators
// are left out, so a definition read back from this output has take-last on each line and no price
// flags in pfield.
void IndexDesc::toXml(QDomDocument &document, QDomElement &element) const
{
    writeStringAttribute(element, "id", id);
    writeIntAttribute(element, "type", type);
    writeStringAttribute(element, "name", name);
    writeStringAttribute(element, "ename", ename);
    writeStringAttribute(element, "cname", cname);
    writeStringAttribute(element, "authority", authority);
    writeIntAttribute(element, "visual", visual);
    writeIntAttribute(element, "drawer", drawer);
    writeIntAttribute(element, "drawer_type", drawer_type);
    writeIntAttribute(element, "minmax", minmax);
    writeIntListAttribute(element, "clrs", clrs);
    writeIntAttribute(element, "drawname", drawname);
    writeDoubleListAttribute(element, "params", params);
    writeStringListAttribute(element, "pbnames", pbnames);
    writeStringListAttribute(element, "panames", panames);
    writeIntAttribute(element, "setting", setting);
    writeIntAttribute(element, "granularity", granularity);
    writeIntAttribute(element, "center", center);
    writeIntAttribute(element, "drawself", drawself);
    for (const IndexTitle &title : titles) {
        QDomElement child = document.createElement(QStringLiteral("title"));
        title.toXml(document, child);
        element.appendChild(child);
    }
    QDomElement drawerElement = document.createElement(QStringLiteral("drawer"));
    drawerDesc.toXml(document, drawerElement);
    element.appendChild(drawerElement);
    writeIntListAttribute(element, "vindexshow", vindexshow);
}

bool IndexDesc::hasSettings() const
{
    // The mask tests the two lowest bits of trade: 6 & 3 is 2 and counts, 4 & 3 is 0 and does not.
    return setting == 1 || !params.empty() || (trade & 3) != 0;
}

bool IndexDesc::hasPriceField() const
{
    // One nonzero line flag is enough; the titles are looked at only when pfield has none.
    return std::any_of(pfield.begin(), pfield.end(), [](int flag) { return flag != 0; })
        || std::any_of(titles.begin(), titles.end(),
                       [](const IndexTitle &title) { return title.price != 0; });
}

bool IndexDesc::firstTitleUsesFormat2() const
{
    // The empty test must come first, since front() on an empty vector is undefined.
    return !titles.empty() && titles.front().format == 2;
}

bool IndexDesc::isZelmorStyle() const
{
    // A case-sensitive substring search, so the word counts anywhere in the text, even inside a
    // longer one. Both style tests can be true for the same definition.
    return indicators.find("zelmor") != std::string::npos;
}

bool IndexDesc::isClassicStyle() const
{
    return indicators.find("classic") != std::string::npos;
}

} // namespace manager
} // namespace canvas
