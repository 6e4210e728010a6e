#pragma once

#include <functional>
#include <string>
#include <vector>

namespace canvas {

// Where a canvas keeps a parameter list of its page: the user configuration's
// page record (values joined with "~"), unless another writer is installed
// (tests).
using PageSettingWriter
    = std::function<void(int pageId, const std::string &key, const std::vector<double> &values)>;

void setPageSettingWriter(PageSettingWriter writer);
void writePageSetting(int pageId, const std::string &key, const std::vector<double> &values);

} // namespace canvas
