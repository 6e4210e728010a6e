#pragma once

#include <string>

#include "kxlib/KxExport.h"

namespace client2 {
namespace control {
namespace quote {

// One stock of the reference data; the code is the key it is stored under.
// Texts are the server's bytes. The largest finite double marks a value the
// server did not deliver.
struct KXCONTROL_EXPORT StockReferenceInfo
{
    StockReferenceInfo();
    StockReferenceInfo(const StockReferenceInfo &other);
    StockReferenceInfo &operator=(const StockReferenceInfo &other);
    ~StockReferenceInfo();

    static double notDelivered();

    std::string name; // stock list field 2, the name the GUI shows
    std::string secondText; // stock list field 1
    double previousClose; // previous-close field 1
    double value2; // previous-close field 2
    double value3; // previous-close field 3
    double value6; // previous-close field 6
    double value7; // previous-close field 7
};

} // namespace quote
} // namespace control
} // namespace client2
