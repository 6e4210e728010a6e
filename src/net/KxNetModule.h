#pragma once

#include <string>

#include "kxlib/KxExport.h"

namespace client2 {
namespace net {

// The library's start-up hook: loads the data definitions that the
// compressor module needs to decode market-status records.
class KXNET_EXPORT KxNetModule
{
public:
    static void initNetModule(std::string xmlText);
    // The text of the data-definition file, not its path.
    static void initDataDefParser(std::string xmlText);
};

} // namespace net
} // namespace client2
