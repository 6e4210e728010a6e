/*
 * Builds the login settings window: a server page with a grid of servers and their measured
 * speeds, and a proxy page with a form. slotPageChange swaps the two and builds each when it is
 * first shown, so the proxy controls do not exist before that page is opened. slotStartOptimize
 * runs the probe, whose answers arrive in slotOptimizing and reach the speed column through
 * showSpeed. Server ticks are saved as soon as they change, while the proxy form is copied to the
 * caller's record in slotOK. The probe's server list is shared by these steps: answers find their
 * entry by index, grid rows by server name.
 */
#include "ui/view/loginview/LoginSetting.h"

#include <QNetworkProxy>
#include <QTimer>

#include "canvas/BarCanvas.h"
#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/grid/CheckItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/index/ImageBar.h"
#include "canvas/manager/LoginManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigProxy.h"
#include "ui/manager/Manager.h"
#include "ui/manager/WindowUtils.h"
#include "ui/view/loginview/KxOptimizeServerClient.h"

namespace ui {
namespace view {
namespace loginview {

namespace {

// Used both for loading and for starting the probe. As the group is the same, start does not
// reload the list, and the entries the grid was filled from stay in place with their ticks.
const char kGroup[] = "free";
const char kService[] = "quoter";
constexpr int kLabelFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kHeaderFlags = 388;

// A caption is a button to which no click handler is connected. Its font id, 19, is also the one
// used to measure the user name caption in buildProxyPage.
std::shared_ptr<canvas::button::Button> label(const QString &text)
{
    auto button = canvas::button::createButton(-1, -1, -1);
    button->setText(text, false);
    button->setFontId(19);
    button->setTextFlags(kLabelFlags);
    button->setStyle(0, canvas::button::Button::StyleArrowCursor);
    return button;
}

// The proxy settings take effect for the whole program, the speed test
// included; any type but SOCKS5 and HTTP means no proxy.
void applyProxy(const manager::ProxyInfo &proxy)
{
    QNetworkProxy::ProxyType type = QNetworkProxy::NoProxy;
    if (proxy.useProxy && proxy.type == 6)
        type = QNetworkProxy::Socks5Proxy;
    else if (proxy.useProxy && proxy.type == 7)
        type = QNetworkProxy::HttpProxy;
    bool ok = false;
    // The port is free text from the form. Empty, non-numeric or too large input such as "70000"
    // fails to convert and gives port 0.
    const quint16 port = proxy.port.toUShort(&ok);
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(type, proxy.addr, ok ? port : 0, proxy.user, proxy.password));
}

} // namespace

// The proxy record stays the caller's. It is read when the proxy page is built and written in
// slotOK, so it must outlive this window.
LoginSetting::LoginSetting(manager::ProxyInfo *proxy, QWidget *parent)
    : PopView(parent)
    , m_proxy(proxy)
{
    setMargins(0, 0, 0, 0);
    m_contentPanel->setFontId(18);
    auto root = m_contentPanel;

    auto bar = canvas::createBarCanvas();
    bar->setFontId(18);
    bar->setMovable(true);
    bar->setActions({});
    bar->setText(QString::fromUtf8("设置"), 1, 0, kLabelFlags);
    root->addItem(canvas::LayoutItem(bar, 2, {0, 35, 25, 1, 30, 0}));
    connect(bar.get(), &canvas::TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(bar.get(), &canvas::TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    auto closeArea = canvas::button::createButton(-1, -1, -1);
    root->addItem(canvas::LayoutItem(closeArea, 2, {25, 25, 0, 0, 1, 0}));
    connect(closeArea.get(), &canvas::button::Button::sigClicked, this, &PopView::slotClicked);

    const int centred = canvas::button::Button::kDefaultTextFlags;
    auto ok = canvas::button::createButton(182);
    ok->setText(QString::fromUtf8("确定"), false);
    ok->setFontId(18);
    ok->setTextFlags(centred);
    root->addItem(canvas::LayoutItem(ok, 8, {110, 42, 0, 0, 145, 12}));
    connect(ok.get(), &canvas::button::Button::sigClicked, this, &LoginSetting::slotOK);
    auto cancel = canvas::button::createButton(182);
    cancel->setText(QString::fromUtf8("取消"), false);
    cancel->setFontId(18);
    cancel->setTextFlags(centred);
    root->addItem(canvas::LayoutItem(cancel, 8, {110, 42, 0, 0, 25, 12}));
    connect(cancel.get(), &canvas::button::Button::sigClicked, this, &LoginSetting::slotCancel);

    // Created here but not laid out: slotPageChange adds it with the server page and takes it away
    // with the proxy page.
    m_preferred = canvas::button::createButton(198);
    m_preferred->setText(QString::fromUtf8("优选服务器"), false);
    m_preferred->setFontId(18);
    m_preferred->setTextFlags(centred);
    connect(m_preferred.get(), &canvas::button::Button::sigClicked, this, &LoginSetting::slotYX);

    m_tabBar = std::make_shared<canvas::index::ImageBar>();
    m_tabBar->setEditable(false);
    // Selected "xuanzhong", normal "weixuan".
    m_tabBar->setTabImages(197, 196);
    m_tabBar->setTabImage(197);
    m_tabBar->setMargins(0, 0);
    m_tabBar->setFontId(18);
    // The ids 0 and 1 double as indexes into m_pages, and slotPageChange compares them with
    // currentId, so they must stay in step with the pages.
    m_tabBar->addTextItem(QString::fromUtf8("服务器设置"), 0, false);
    m_tabBar->addTextItem(QString::fromUtf8("代理设置"), 1, false);
    root->addItem(canvas::LayoutItem(m_tabBar, 0, {300, 42, 50, 48, 0, 0}));
    connect(m_tabBar.get(), &canvas::index::ImageBar::sigSelect, this, &LoginSetting::slotPageChange);

    // Comes after the tab bar and the speed test button, which it uses, and before showServers,
    // which needs the probe and the grid it builds.
    slotPageChange(0, 0);
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
    showServers();
    // The zero timer fires once control is back in the event loop, so the speed test begins after
    // the constructor has returned.
    QTimer::singleShot(0, this, &LoginSetting::slotStartOptimize);
}

LoginSetting::~LoginSetting() = default;

// The upper limits are inclusive: 100 ms is still in the fastest class and 101 ms in the next. A
// negative time means no usable answer and shows as unknown.
QString LoginSetting::speedText(int ms)
{
    if (ms < 0)
        return tr("未知");
    if (ms <= 100)
        return tr("很快(%1)").arg(ms);
    if (ms <= 300)
        return tr("较快(%1)").arg(ms);
    if (ms <= 500)
        return tr("较慢(%1)").arg(ms);
    if (ms <= 1000)
        return tr("很慢(%1)").arg(ms);
    return tr("极慢(%1)").arg(ms);
}

// Finds a check box of the proxy page by id. The list is filled by buildProxyPage, so before that
// the result is null; callers that use it unchecked must run after the page was built.
std::shared_ptr<canvas::button::CheckButton> LoginSetting::check(int id) const
{
    for (const auto &check : m_checks) {
        if (check->id() == id)
            return check;
    }
    return nullptr;
}

// The counterpart of check for the input fields, with the same condition: null until the proxy
// page is built.
canvas::EditCanvas *LoginSetting::edit(int id) const
{
    for (canvas::EditCanvas *edit : m_edits) {
        if (edit->id() == id)
            return edit;
    }
    return nullptr;
}

void LoginSetting::slotPageChange(int, int index)
{
    // Two pages exist, 0 and 1, which is what lets 1 - index name the other one below. Asking for
    // the page already shown changes nothing.
    if ((index != 0 && index != 1) || index == m_shownPage)
        return;
    const int other = 1 - index;
    // The page leaves the layout but stays in m_pages, so coming back shows the same controls and
    // does not read the proxy record again.
    if (m_pages[other] && m_shownPage == other)
        m_contentPanel->removeItem(m_pages[other], true);
    if (index == 0) {
        // Does nothing after the first time, so returning to this page neither reloads the servers
        // nor replaces the probe.
        buildServerPage();
        m_contentPanel->addItem(canvas::LayoutItem(m_preferred, 6, {151, 42, 25, 0, 0, 12}));
    } else {
        buildProxyPage();
        m_contentPanel->removeItem(m_preferred, false);
    }
    m_contentPanel->addItem(canvas::LayoutItem(m_pages[index], 0, {366, 248, 50, 98, 0, 0}));
    m_shownPage = index;
    // The bar shows the page shown, also when the page was chosen in code.
    if (m_tabBar && m_tabBar->currentId() != index) {
        m_tabBar->setCurrentId(index);
        m_tabBar->repaint();
    }
    if (widgetCanvas()->canvas()->isVisible()) {
        widgetCanvas()->canvas()->setVisible(true);
        widgetCanvas()->relayout();
        m_contentPanel->update();
    }
}

void LoginSetting::buildServerPage()
{
    if (m_pages[0])
        return;
    // A child of this window, so Qt deletes it together with the window.
    m_probe = new KxOptimizeServerClient(this);
    m_probe->loadServers(kGroup);
    // This signal alone is enough, because slotStartOptimize starts the probe in the mode that
    // reports each answer instead of one choice.
    connect(m_probe, &KxOptimizeServerClient::sigCurrentServer, this, &LoginSetting::slotOptimizing);

    m_pages[0] = std::make_shared<canvas::PanelCanvas>();
    m_grid = std::make_shared<canvas::grid::GridCtrl>();
    m_grid->setSelectedRowImage(233);
    m_grid->setRowHeight(32);
    m_grid->setHeaderHeight(32);
    m_grid->setFlag(4096, true);
    m_grid->setBackgroundImage(151, utils::rectFromEdges(25, 25, 25, 25));
    m_grid->setFontId(18);
    m_grid->setHeaderFont(18);
    // Row numbers in the first column, beside each server's tick.
    m_grid->setStyleFlag(canvas::grid::GridCtrl::StyleRowNumbers, true);
    // Each value is a right edge, not a width: 0.25, 0.605 and 0.96 make columns of 0.25, 0.355
    // and 0.355, with 0.04 left over at the right.
    const struct
    {
        const char *title;
        double right;
    } columns[] = {{"序号", 0.25}, {"服务器", 0.605}, {"速度", 0.96}};
    // The ids are the column numbers that setCell uses elsewhere: 0 for the tick, 1 for the name,
    // 2 for the speed.
    for (int id = 0; id < 3; ++id) {
        canvas::gridItem::HeaderItem header;
        header.setTitle(QString::fromUtf8(columns[id].title), columns[id].right);
        header.setTextFlags(kHeaderFlags);
        header.setId(id);
        m_grid->addColumn(header);
    }
    m_grid->rebuildColumns();
    m_pages[0]->addItem(canvas::LayoutItem(m_grid, 4, {0, 0, 0, 0, 0, 0}));
    connect(m_grid.get(), &canvas::grid::GridCtrl::sigCheck, this, &LoginSetting::slotCheck);
}

void LoginSetting::buildProxyPage()
{
    if (m_pages[1])
        return;
    auto page = std::make_shared<canvas::PanelCanvas>();
    m_pages[1] = page;
    // Makes a check box and enters it in m_checks, without which check(id) would not find it when
    // the form is filled and read.
    auto makeCheck = [this](const char *text, int id) {
        auto check = std::make_shared<canvas::button::CheckButton>(163, 174, -1);
        check->setId(id);
        check->setText(QString::fromUtf8(text), false);
        check->setFontId(19);
        check->setStretch(false);
        connect(check.get(), &canvas::button::Button::sigClicked, this, &LoginSetting::slotChecks);
        m_checks.push_back(check);
        return check;
    };
    auto makeEdit = [this](const char *placeholder, int id, bool password) {
        auto *edit = new canvas::EditCanvas;
        edit->setPlaceholderText(QString::fromUtf8(placeholder));
        edit->setId(id);
        edit->setFont(canvas::manager::FontManager::instance().font(19));
        // The proxy password is typed unseen, like the login's.
        if (password)
            edit->setEchoMode(QLineEdit::Password);
        // Kept as a plain pointer for the lookup in edit(id); this list does not delete the field.
        m_edits.push_back(edit);
        return edit;
    };
    // Puts a field into a framed canvas. The field is 6 pixels smaller each way so that the frame
    // stays visible: a 210 by 32 holder gets a field of 204 by 26.
    auto holder = [](QWidget *edit, int width, int height, int border) {
        auto canvas = std::make_shared<canvas::SimpleCanvasEx>();
        canvas->setBackgroundImage(175, utils::rectFromEdges(border, border, border, border));
        canvas->setSubWidget(edit, QSize(width - 6, height - 6));
        edit->show();
        return canvas;
    };

    page->addItem(canvas::LayoutItem(makeCheck("使用代理", kUseProxyId), 0, {110, 20, 0, 1, 0, 0}));
    auto group = std::make_shared<canvas::PanelCanvas>();
    group->setBackgroundImage(155, utils::rectFromEdges(14, 14, 14, 14));
    page->addItem(canvas::LayoutItem(group, 1, {0, 42, 0, 40, 0, 0}));
    group->addItem(canvas::LayoutItem(makeCheck("SOCKES5", kSocks5Id), 0, {100, 20, 25, 11, 0, 0}));
    group->addItem(canvas::LayoutItem(makeCheck("HTTP", kHttpId), 0, {100, 20, 145, 11, 0, 0}));

    page->addItem(canvas::LayoutItem(label("IP"), 0, {25, 32, 1, 102, 0, 0}));
    page->addItem(canvas::LayoutItem(holder(makeEdit("请输入IP地址", kAddressId, false), 210, 32, 0), 0,
                                     {210, 32, 36, 102, 0, 0}));
    page->addItem(canvas::LayoutItem(label(QString::fromUtf8("端口")), 0, {36, 32, 256, 102, 0, 0}));
    page->addItem(
        canvas::LayoutItem(holder(makeEdit("端口", kPortId, false), 72, 32, 0), 1, {72, 32, 302, 102, 0, 0}));
    page->addItem(canvas::LayoutItem(makeCheck("验证", kValidateId), 0, {100, 20, 0, 154, 0, 0}));
    const QString userText = QString::fromUtf8("用户名");
    // Measured in the caption's own font, because the field starts after it: a caption 42 wide
    // puts the field at 1 + 42 + 10 = 53.
    const int userWidth = utils::textWidth(19, userText);
    page->addItem(canvas::LayoutItem(label(userText), 0, {userWidth, 32, 1, 194, 0, 0}));
    page->addItem(canvas::LayoutItem(holder(makeEdit("用户名", kUserId, false), 182, 32, 3), 0,
                                     {182, 32, 1 + userWidth + 10, 194, 0, 0}));
    page->addItem(canvas::LayoutItem(label(QString::fromUtf8("密码")), 0, {36, 32, 256, 194, 0, 0}));
    page->addItem(canvas::LayoutItem(holder(makeEdit("密码", kPasswordId, true), 72, 32, 0), 1,
                                     {72, 32, 298, 194, 0, 0}));

    // Only SOCKS5 and HTTP are proxies; a record of any other type reads as
    // no proxy.
    const bool typed = m_proxy->type == 6 || m_proxy->type == 7;
    // A record with useProxy set but type 0 therefore shows the box unticked, which agrees with
    // what applyProxy does with such a record.
    check(kUseProxyId)->setChecked(m_proxy->useProxy && typed, false);
    check(kSocks5Id)->setChecked(m_proxy->type == 6, false);
    check(kHttpId)->setChecked(m_proxy->type == 7, false);
    check(kValidateId)->setChecked(m_proxy->validate, false);
    edit(kAddressId)->setText(m_proxy->addr);
    edit(kPortId)->setText(m_proxy->port);
    edit(kUserId)->setText(m_proxy->user);
    edit(kPasswordId)->setText(m_proxy->password);
    // Last, since it reads the ticks set just above.
    applyEnabling();
}

// Derives from two ticks which controls can be used: the validation tick governs user name and
// password, the proxy tick the rest. It must run after each change of either tick and needs the
// proxy page to be built. Disabled fields keep their text.
void LoginSetting::applyEnabling()
{
    const bool useProxy = check(kUseProxyId)->isChecked();
    const bool validate = check(kValidateId)->isChecked();
    edit(kUserId)->setEnabled(validate);
    edit(kPasswordId)->setEnabled(validate);
    check(kSocks5Id)->setEnabled(useProxy);
    check(kHttpId)->setEnabled(useProxy);
    check(kValidateId)->setEnabled(useProxy);
    edit(kAddressId)->setEnabled(useProxy);
    edit(kPortId)->setEnabled(useProxy);
    m_contentPanel->update();
}

void LoginSetting::slotChecks(int id)
{
    auto *sender = qobject_cast<canvas::button::Button *>(QObject::sender());
    if (id == kSocks5Id || id == kHttpId) {
        // The two kinds exclude each other. Both boxes are set from the id clicked, so clicking
        // the one already ticked leaves it ticked.
        check(kSocks5Id)->setChecked(id == kSocks5Id, true);
        check(kHttpId)->setChecked(id == kHttpId, true);
        return;
    }
    if (sender)
        sender->setChecked(!sender->isChecked(), true);
    applyEnabling();
}

// The reverse of the filling at the end of buildProxyPage. It uses the check boxes and fields
// without testing for null, so the page must have been built.
manager::ProxyInfo LoginSetting::readProxyForm() const
{
    manager::ProxyInfo info;
    info.type = check(kSocks5Id)->isChecked() ? 6 : (check(kHttpId)->isChecked() ? 7 : 0);
    // Without a kind there is no proxy: with the use box ticked but neither kind chosen, type is 0
    // and useProxy becomes false.
    info.useProxy = check(kUseProxyId)->isChecked() && info.type != 0;
    // Read even while the field is disabled, so switching the proxy off does not lose the address.
    info.addr = edit(kAddressId)->text();
    info.port = edit(kPortId)->text();
    info.validate = check(kValidateId)->isChecked();
    info.user = edit(kUserId)->text();
    info.password = edit(kPasswordId)->text();
    return info;
}

void LoginSetting::slotOK(int)
{
    canvas::manager::LoginManager::getInstance().save();
    // If the proxy page was not opened there is no form to read, and the record stays as it was.
    // The copy is made before slotClicked, so the record is up to date by then.
    if (m_pages[1])
        *m_proxy = readProxyForm();
    slotClicked(1);
}

void LoginSetting::slotCancel(int)
{
    // The proxy record is left alone. Server ticks are not taken back, as slotCheck has already
    // saved them.
    slotClicked(0);
}

void LoginSetting::slotYX(int)
{
    slotStartOptimize();
}

void LoginSetting::showServers()
{
    if (!m_probe)
        return;
    m_grid->clear();
    for (const manager::ServerItem &server : m_probe->servers()) {
        // The name is the row's key, so servers with the same name share one row; slotCheck and
        // showSpeed build on that.
        const canvas::grid::RowKey key(0, server.name.toStdString());
        auto tick = std::make_shared<canvas::gridItem::CheckItem>();
        tick->setTextFlags(kHeaderFlags);
        tick->setChecked(server.checked, QString());
        m_grid->setCell(key, 0, tick);
        auto name = std::make_shared<canvas::gridItem::CommonItem>();
        name->setTextFlags(kHeaderFlags);
        name->setData(server.name);
        m_grid->setCell(key, 1, name);
    }
    // Rows added after the layout: lay out again at the next update.
    m_grid->setLayoutDirty(true);
    m_grid->update();
}

// Carries a tick from the grid into the probe's list and saves it. All servers with the row's name
// change together, since they share the row.
void LoginSetting::slotCheck(std::pair<int, std::string> key, bool ticked)
{
    bool changed = false;
    for (manager::ServerItem &server : m_probe->servers()) {
        if (server.name.toStdString() == key.second && server.checked != ticked) {
            server.checked = ticked;
            changed = true;
        }
    }
    // The file is written when a tick really changed, not when the grid reports a state the list
    // already has.
    if (changed)
        m_probe->saveChecked();
}

// Starts a new measurement, at opening and on each press of the button. Results of the last run
// are wiped first, from the grid and from the list, since start can already deliver answers.
void LoginSetting::slotStartOptimize()
{
    if (!m_probe)
        return;
    m_answers = 0;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->setCell(m_grid->getRowKey(row), 2, nullptr);
    // showSpeed takes the smallest speed that is not negative, so an old value left here could
    // pass for a new one.
    for (manager::ServerItem &server : m_probe->servers())
        server.speed = -1;
    // Taken from the registry, not from the form: proxy values typed but not confirmed have no
    // effect on the test. It must precede start, so that the probes run under these settings.
    applyProxy(manager::Manager::instance()->configRegistry()->proxy()->getProxyInfo());
    if (m_probe->start(kGroup, kService, false)) {
        m_preferred->setEnabled(false);
        m_preferred->setText(QString::fromUtf8("正在测速..."), true);
    }
    m_grid->update();
}

// Receives one server's answer, good or failed. A failed one comes with time -1 and counts too;
// otherwise a single silent server would keep the button disabled.
void LoginSetting::slotOptimizing(QString, short, int time, int index, QString)
{
    ++m_answers;
    QVector<manager::ServerItem> &servers = m_probe->servers();
    if (index >= 0 && index < servers.size())
        servers[index].speed = time;
    showSpeed(index);
    // With five servers the fifth answer gives the button back. The probe has stopped itself by
    // then, so a press can start the next run.
    if (m_answers >= servers.size()) {
        m_preferred->setEnabled(true);
        m_preferred->setText(QString::fromUtf8("优选服务器"), true);
    }
}

// Writes the speed cell of the row that the answering server belongs to. An index outside the list
// is ignored.
void LoginSetting::showSpeed(int index)
{
    const QVector<manager::ServerItem> &servers = m_probe->servers();
    if (index < 0 || index >= servers.size())
        return;
    int best = -1;
    for (const manager::ServerItem &server : servers) {
        // Servers sharing a name share the row, which shows the best of them: with 340 ms and 90
        // ms it reads 90, and a later failure does not change that. If none has answered well,
        // best stays -1 and the text is the unknown one.
        if (server.name == servers[index].name && server.speed >= 0 && (best < 0 || server.speed < best))
            best = server.speed;
    }
    auto cell = std::make_shared<canvas::gridItem::CommonItem>();
    cell->setTextFlags(kHeaderFlags);
    cell->setData(speedText(best));
    m_grid->setCell(canvas::grid::RowKey(0, servers[index].name.toStdString()), 2, cell);
    m_grid->update();
}

} // namespace loginview
} // namespace view
} // namespace ui
