#pragma once

#include <QObject>

namespace canvas {
namespace command {

// A data request owned by a canvas. A QObject, so that the data manager can
// hold it through pointers that notice its destruction. The canvas uses only
// these operations; the request kinds of the data access fill them in.
class IRequest : public QObject
{
    Q_OBJECT

public:
    ~IRequest() override = default;

    // Issues the request; nothing when already issued.
    virtual void request() = 0;
    // Withdraws it.
    virtual void unrequest() = 0;
    // Follows the owner's stock and dates; true when it must be issued again.
    virtual bool updateStock() = 0;
    // The chart key of the owner's page; true when it changed.
    virtual bool setDateKey(int key) = 0;
    // Nonzero while the request still waits for the end of its answer.
    virtual int endMark() = 0;
};

} // namespace command
} // namespace canvas
