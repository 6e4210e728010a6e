/*
 * Passes a page's parameter list to the installed writer or, without one, to the user
 * configuration.
 */
#include "canvas/PageSettings.h"

#include "canvas/manager/UserConfManager.h"

namespace canvas {

namespace {

PageSettingWriter &installedWriter()
{
    static PageSettingWriter writer;
    return writer;
}

} // namespace

void setPageSettingWriter(PageSettingWriter writer)
{
    installedWriter() = std::move(writer);
}

void writePageSetting(int pageId, const std::string &key, const std::vector<double> &values)
{
    // An empty writer tests false, so installing one brings the user configuration back.
    if (installedWriter())
        installedWriter()(pageId, key, values);
    else
        manager::UserConfManager::getInstance().page(pageId).setDoubleList(key, values);
}

} // namespace canvas
