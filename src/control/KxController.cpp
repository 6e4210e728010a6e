#include "control/KxController.h"

#include <QMutexLocker>
#include <QThread>

#include "control/ControlInstances.h"
#include "control/quotecommander/QuoteCommander.h"
#include "data/KxData.h"
#include "kxlib/KxThreadPool.h"
#include "net/KxSpeedClient.h"

namespace client2 {
namespace control {

KxController::KxController(log4cxx::LoggerPtr logger)
    : QObject(nullptr)
    , m_logger(logger)
    , m_quoteCommander(new quote::QuoteCommander(logger, dataInstance(), this))
    , m_data(dataInstance())
    , m_startLock(QMutex::Recursive)
{
}

KxController::~KxController()
{
    m_data.reset();
    // The commander is a Qt child only so that it moves with the controller;
    // its shared pointers own it, and one held elsewhere must not be left
    // pointing at an object the Qt parent deleted.
    if (m_quoteCommander)
        m_quoteCommander->setParent(nullptr);
    m_quoteCommander.reset();
}

void KxController::start()
{
    QMutexLocker locker(&m_startLock);
    const QSharedPointer<kxlib::KxThreadPool> pool = threadPoolInstance();
    QThread *commanders = pool->nextThread();
    QThread *quoteNetwork = pool->nextThread();
    // The micro-blog connection's thread; taken so that every thread keeps
    // its role when the micro-blog commander joins.
    QThread *blogNetwork = pool->nextThread();
    QThread *speedNetwork = pool->nextThread();
    Q_UNUSED(blogNetwork);
    m_quoteCommander->asyncInit(quoteNetwork, commanders);
    net::KxSpeedClient::setNetworkThread(speedNetwork);
    moveToThread(commanders);
}

void KxController::reset() { }

QSharedPointer<quote::QuoteCommander> KxController::getQuoteCommander() const
{
    return m_quoteCommander;
}

QSharedPointer<data::KxData> KxController::getDataCommander() const
{
    return m_data;
}

} // namespace control
} // namespace client2
