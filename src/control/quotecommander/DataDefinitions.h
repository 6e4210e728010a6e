#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace client2 {
namespace data {
class KxData;
}
namespace control {
namespace quote {

// The data definitions that kxcontrol, kxnet and the store share. They come
// from the installed file at start-up and from the server with the user's
// configuration.

// Installs definitions parsed from the text in kxcontrol, kxnet and the
// store, as one step. A text that does not parse is logged and installs
// nothing, so the definitions in use stay; returns whether the text was
// installed.
bool installDataDefinitions(const std::string &xmlText, data::KxData &store);

// The definitions installed last; throws KxException before any are.
boost::shared_ptr<::data::fast::XmlTemplateParser> installedDefinitions();

// Whether definitions have been installed: without them no market status and
// no reference answer can be read.
bool definitionsInstalled();

} // namespace quote
} // namespace control
} // namespace client2
