#include "canvas/PageSettings.h"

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
    if (installedWriter())
        installedWriter()(pageId, key, values);
}

} // namespace canvas
