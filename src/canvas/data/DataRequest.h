#pragma once

#include <memory>
#include <string>
#include <utility>

#include "canvas/command/INotify.h"
#include "canvas/command/IRequest.h"

namespace canvas {
namespace data {

// The base of the quote data requests a canvas owns. Idle (id -1) or issued
// under the id the data manager gave; the owner is told of every answer
// while it lives. A request destroyed while issued withdraws itself, so the
// server stops answering for it.
class DataRequest : public command::IRequest
{
    Q_OBJECT

public:
    explicit DataRequest(std::weak_ptr<command::INotify> owner);
    ~DataRequest() override;

    virtual void notifyOwner();
    void unrequest() override;
    void request() override;
    // Withdraws the request for good (the kinds also drop what they ask).
    virtual void cancel();
    // A request that asks for something.
    virtual bool isValid() const = 0;
    bool updateStock() override;
    // Hands what was received so far to the notify target again.
    virtual void replay();
    // A new key withdraws the request and resolves its dates again.
    bool setDateKey(int key) override;
    // Resolves the date modes for the key; true when a date changed.
    virtual bool updateDates();
    virtual void setDateOffset(int n);
    virtual std::shared_ptr<command::IRequest> clone() const = 0;
    virtual bool isRequestId(int id) const;
    int endMark() override;
    virtual void setEndMark(int n);
    // (market, code) of the stock the request follows.
    virtual std::pair<std::string, std::string> market() const;
    virtual std::weak_ptr<command::INotify> owner() const;

    int requestId() const { return m_requestId; }
    bool isIssued() const { return m_requestId != -1; }
    int dateKey() const { return m_dateKey; }
    int dateOffset() const { return m_dateOffset; }

protected:
    std::weak_ptr<command::INotify> m_owner;
    // Written by the data manager while it issues the request.
    int m_requestId = -1;
    int m_dateKey = -1;
    int m_dateOffset = 0;
};

} // namespace data
} // namespace canvas
