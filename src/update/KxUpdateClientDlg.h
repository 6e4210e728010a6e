#pragma once

#include <memory>

#include <log4cxx/logger.h>

#include <QDialog>
#include <QRect>
#include <QString>

#include "update/UpdateContext.h"

class QLabel;
class QProgressBar;

namespace client2 {
namespace update {

class KxUpdateManager;

// The updater's window: the file being downloaded and the whole update, each
// as a line and a bar. Creating it starts the update; it works the same
// whether it is shown or not.
class KxUpdateClientDlg : public QDialog
{
    Q_OBJECT

public:
    KxUpdateClientDlg(log4cxx::LoggerPtr logger, QWidget *parent, const QString &updaterPath,
                      const QString &clientVersion, const QString &showFlag, const QString &clientDirectory,
                      const QString &installDirectory, std::shared_ptr<UpdateContext> context = nullptr);
    ~KxUpdateClientDlg() override;

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 150;
    // Where the dialog stands on a screen's available area.
    static QRect placement(const QRect &available);

    QLabel *fileLabel() const { return m_fileLabel; }
    QProgressBar *fileBar() const { return m_fileBar; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QProgressBar *totalBar() const { return m_totalBar; }
    KxUpdateManager *manager() const { return m_manager; }

public slots:
    void slotFileInfo(QString text, int line);
    void slotHideDlg();
    void slotUpdateTips(int count, int total, int done, const QString &file, int fileTotal, int fileDone);

private:
    QLabel *m_fileLabel;
    QProgressBar *m_fileBar;
    QLabel *m_totalLabel;
    QProgressBar *m_totalBar;
    KxUpdateManager *m_manager = nullptr;
};

} // namespace update
} // namespace client2
