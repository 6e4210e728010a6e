#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

class QWidget;

namespace canvas {
namespace manager {

class UserConfManager;

// Writes the user configuration after the user changed a sector through a
// list's menu, a tab, the sector editor or a chart's menu, at most once per
// event-loop turn, so a crash later loses nothing. A failed write is told to
// the user once; the change stays in memory and the next change (or the
// exit) writes again. Also tells the user why a sector name was refused.
// Beside the sector tree, below every room that changes a sector.
class UserSectorSaver : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kSaveFailedText = "自选板块未能保存，请检查磁盘";
    // The file written, but its folder could not be put on the disk.
    static constexpr const char *kUnconfirmedText = "自选板块已写入，但未能确认存入磁盘，请检查磁盘";
    static constexpr const char *kRefusedNameText = "板块名称不能包含 % ~ | , 等字符";

    // Shows a message to the user; a modal box unless replaced (tests).
    using Notifier = std::function<void(QWidget *parent, const QString &text)>;

    // The process's saver, over the process's configuration.
    static UserSectorSaver &instance();
    static void setNotifier(Notifier notifier);
    static void notify(QWidget *parent, const QString &text);

    // False, after telling the user, when the name cannot be stored.
    static bool acceptName(QWidget *parent, const std::string &name);

    explicit UserSectorSaver(UserConfManager *conf = nullptr, QObject *parent = nullptr);
    ~UserSectorSaver() override;

    void setUserConfManager(UserConfManager *conf) { m_conf = conf; }
    // Asks for a write on the next turn of the event loop.
    void schedule();
    bool isPending() const { return m_pending; }
    // Writes now; false when the file could not be written.
    bool saveNow();
    int failureCount() const { return m_failures; }

private:
    UserConfManager &conf() const;

    UserConfManager *m_conf;
    bool m_pending = false;
    bool m_told = false;
    int m_failures = 0;
};

} // namespace manager
} // namespace canvas
