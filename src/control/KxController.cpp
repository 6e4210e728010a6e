#include "control/KxController.h"

#include <QMutexLocker>
#include <QThread>

#include "control/ControlInstances.h"
#include "control/blogcommander/KxBlogCommander.h"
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
    , m_blogCommander(new blogcommander::KxBlogCommander(logger, this))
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
    if (m_blogCommander)
        m_blogCommander->setParent(nullptr);
    m_blogCommander.reset();
}

void KxController::start()
{
    QMutexLocker locker(&m_startLock);
    const QSharedPointer<kxlib::KxThreadPool> pool = threadPoolInstance();
    QThread *commanders = pool->nextThread();
    QThread *quoteNetwork = pool->nextThread();
    QThread *blogNetwork = pool->nextThread();
    QThread *speedNetwork = pool->nextThread();
    m_quoteCommander->asyncInit(quoteNetwork, commanders);
    // The micro-blog client's packages are handled beside the commanders;
    // the commander itself moves there with the controller, its Qt parent.
    m_blogCommander->asyncInit(blogNetwork, commanders);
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

QSharedPointer<blogcommander::KxBlogCommander> KxController::getBlogCommander() const
{
    return m_blogCommander;
}

} // namespace control
} // namespace client2
