#pragma once

#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/QuoteDataTypes.h"

namespace ui {
namespace manager {

// A node of a day-bar request tree: the root joins the fields into rows,
// each leaf fetches one field.
class IDailyRequest : public IDailyReceiver
{
public:
    // Reads the node's field from the store.
    virtual void pull(DailyColumn *out) = 0;
    // Joins the children's fields into rows.
    virtual void collect(DailyRows *out) = 0;
    virtual bool isComplete() const = 0;
    // Asks for what the store lacks; complete tells whether the store held
    // everything. out gets what is already there.
    virtual void start(DailyRows *out, bool *complete) = 0;
    // Closes the node's server requests.
    virtual void stop() = 0;
};

} // namespace manager
} // namespace ui
