#pragma once

#include "control/quotecommander/IFsmHandler.h"
#include "control/quotecommander/QuoteFsmTypes.h"

namespace client2 {
namespace control {
namespace quote {

// The table-driven machine of the quote commander. It has no thread and no
// lock of its own: the commander drives it from its own thread only.
//
// Enter operations raise the next event by calling processEvent again; such
// a nested call runs to completion inside the outer one, so a whole chain of
// states can pass within a single call.
class QuoteFsm
{
public:
    QuoteFsm();
    // A machine that resumes in the given state, without calling the
    // handler; any value is taken, as the table's rows may name any.
    explicit QuoteFsm(int32_t start);

    void setHandler(IFsmHandler *handler);
    // Back to INIT without calling the handler.
    void reset();
    States getState() const;
    void processEvent(Event event);

    // Names padded with blanks to 19 (states) and 18 (events) characters;
    // an empty text for a value outside the tables.
    static const char *getStateName(int32_t state);
    static const char *getEventName(int32_t event);

private:
    States m_state;
    IFsmHandler *m_handler;
};

} // namespace quote
} // namespace control
} // namespace client2
