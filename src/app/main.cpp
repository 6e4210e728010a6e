// kxterminal: for now it starts the client services on the data directory
// (the first argument, when it names one) and quits again the way the main
// window's quit does. The login dialog and the main window come later.
#include <cstdio>

#include <QApplication>

#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    ui::manager::Manager *manager = ui::manager::Manager::instance();
    std::printf("kxterminal: services started in %s (no login dialog or main window yet)\n",
                manager->dataDir().toLocal8Bit().constData());

    ui::pubdef::MsgCenterBaseData quit(ui::pubdef::MSG_SYSTEM, ui::pubdef::SYSTEM_SAVE_AND_QUIT, nullptr);
    manager->msgCenter()->sendMsg(&quit);
    ui::manager::Manager::release();
    return 0;
}
