/*
 * Builds the progress window and starts the update from its own constructor. The manager made
 * there creates the client, and from then on the client's signals drive the window: one slot
 * writes a text to either row, one hides the window, and one refreshes both rows with their bars.
 * Nothing flows back from the window to the client, so hiding it does not stop the update.
 */
#include "update/KxUpdateClientDlg.h"

#include <QLabel>
#include <QProgressBar>

#include "update/KxUpdateClient2.h"
#include "update/KxUpdateManager.h"
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

KxUpdateClientDlg::KxUpdateClientDlg(log4cxx::LoggerPtr logger, QWidget *parent, const QString &updaterPath,
                                     const QString &clientVersion, const QString &showFlag,
                                     const QString &clientDirectory, const QString &installDirectory,
                                     std::shared_ptr<UpdateContext> context)
    : QDialog(parent)
    , m_fileLabel(new QLabel(QStringLiteral("正在连接到升级服务器..."), this))
    , m_fileBar(new QProgressBar(this))
    , m_totalLabel(new QLabel(QStringLiteral("请稍后，即将开始下载..."), this))
    , m_totalBar(new QProgressBar(this))
{
    setWindowTitle(tr("Kovex证券分析系统 - 正在升级 ..."));
    m_fileLabel->move(15, 25);
    m_fileLabel->setFixedSize(380, 15);
    m_fileBar->move(15, 40);
    m_fileBar->setFixedSize(380, 25);
    m_fileBar->setRange(0, 100);
    m_totalLabel->move(15, 85);
    m_totalLabel->setFixedSize(380, 15);
    m_totalBar->move(15, 100);
    m_totalBar->setFixedSize(380, 25);
    m_totalBar->setRange(0, 100);

    // Created without a parent, so the destructor has to delete it.
    m_manager = new KxUpdateManager(logger, updaterPath, clientVersion, showFlag, clientDirectory,
                                    installDirectory, nullptr, std::move(context));
    m_manager->startClient();
    // The client is null when the server list gave no endpoint; there is then nothing to connect.
    if (KxUpdateClient2 *client = m_manager->client().get()) {
        connect(client, &KxUpdateClient2::sigFileInfo, this, &KxUpdateClientDlg::slotFileInfo);
        connect(client, &KxUpdateClient2::sigHideDlg, this, &KxUpdateClientDlg::slotHideDlg);
        connect(client, &KxUpdateClient2::sigUpdateTips, this, &KxUpdateClientDlg::slotUpdateTips);
    }
}

KxUpdateClientDlg::~KxUpdateClientDlg()
{
    // Deleted here, while the labels and bars still exist; QDialog's base destructor removes those
    // children afterwards.
    delete m_manager;
}

QRect KxUpdateClientDlg::placement(const QRect &available)
{
    // Centres by size: an area of 1920 x 1040 gives top 520 - 75 = 445 and left 960 - 200 = 760.
    const int top = available.height() / 2 - kHeight / 2;
    const int left = int(double(available.width() / 2) - kWidth / 2);
    return QRect(left, top, kWidth, kHeight);
}

void KxUpdateClientDlg::slotFileInfo(QString text, int line)
{
    // 1 is the file row, 2 the total row; other values change nothing.
    if (line == 1)
        m_fileLabel->setText(text);
    else if (line == 2)
        m_totalLabel->setText(text);
}

void KxUpdateClientDlg::slotHideDlg()
{
    hide();
}

void KxUpdateClientDlg::slotUpdateTips(int count, int total, int done, const QString &file, int fileTotal,
                                       int fileDone)
{
    m_totalLabel->setText(overallTipText(count, total, done));
    // The range goes first because QProgressBar ignores a value outside its current range: 150 of
    // 300 would be dropped while the range is still 0 to 100.
    m_totalBar->setRange(0, total);
    m_totalBar->setValue(done);
    m_fileLabel->setText(fileTipText(file, fileTotal, fileDone));
    m_fileBar->setRange(0, fileTotal);
    m_fileBar->setValue(fileDone);
}

} // namespace update
} // namespace client2
