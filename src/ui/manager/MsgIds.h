#pragma once

#include <cstdint>

// The vocabulary of the message centre: every sender and subscriber of the
// GUI program uses these ids. Second ids are single bits.
namespace ui {
namespace pubdef {

enum MsgId : int32_t {
    MSG_QUOTE = 1,
    MSG_LOGIN = 5,
    MSG_SELFSECTOR = 32,
    MSG_USERCONFIG = 0xE000,
    MSG_SYSTEM = 0xF000
};

// MSG_SYSTEM: from the main window when the user quits: save the user's
// configuration, then save and close the quote store.
constexpr int32_t SYSTEM_SAVE_AND_QUIT = 2;
// MSG_SYSTEM: from the monitor manager (server commands 29 and 37): save and
// close the quote store only.
constexpr int32_t SYSTEM_CLOSE_STORE = 4;
// MSG_SYSTEM: from the main window when the desktop's session manager asks
// for the data: save the user's configuration (the server's copy included)
// and the quote store, which stays open, for the session may go on (a logout
// cancelled, a checkpoint).
constexpr int32_t SYSTEM_SAVE = 8;
// MSG_SYSTEM: from the Manager: the user's quote store could not be opened
// or written, or a save into it failed (the log says which file and why);
// text: what the user is told. Sent once per store in a run, however often
// it fails again. Nothing is saved to a store that did not open until a
// later open works.
constexpr int32_t SYSTEM_STORE_FAILED = 16;

// MSG_USERCONFIG: the user's configuration files sent by the server are
// installed; reload them.
constexpr int32_t USERCONFIG_INSTALLED = 1;
// MSG_USERCONFIG: server command 26; nobody acts on it.
constexpr int32_t USERCONFIG_NOTICE = 2;
// MSG_USERCONFIG: a login on trial ended without working and the user
// context is the user's before it again: the quote store and the
// configuration objects follow that user back.
constexpr int32_t USERCONFIG_USER_BACK = 4;

// MSG_QUOTE: the states of the quote connection. wParam names the login the
// state belongs to (the serial LOGIN_START answered with; 0 for a login no
// dialog asked for): a reconnect of an earlier session tells its states as
// well.
constexpr int32_t QUOTE_CONNECTING = 1;
constexpr int32_t QUOTE_CONNECTED = 2;
constexpr int32_t QUOTE_LOGGING_IN = 8;
constexpr int32_t QUOTE_LOADING = 16;
constexpr int32_t QUOTE_LOGGED_OUT = 32;
// Subscribed to by the quick search; nobody sends it.
constexpr int32_t QUOTE_QUICK_SEARCH = 64;
constexpr int32_t QUOTE_WORKING = 128;
constexpr int32_t QUOTE_REFERENCE_LIST = 256;
constexpr int32_t QUOTE_TRADE_DAY_CHANGED = 512;
constexpr int32_t QUOTE_START_PAGES = 1024;

// MSG_LOGIN. LOGIN_START is answered in its own message: the quote data
// manager puts the new login's serial in wParam. A login can end inside
// that message (no server to try), so an asker that must know its end takes
// the serial first (LOGIN_SERIAL) and sends it in LOGIN_START's wParam. A
// start while another login runs ends that one first.
constexpr int32_t LOGIN_START = 1;
constexpr int32_t LOGIN_DISCONNECT = 2;
constexpr int32_t LOGIN_BLOG_RECONNECT = 4;
// The login dialog closed without its login working: a login of it still
// waiting, for the server's choice or for the old session to close, or
// under way, is withdrawn. wParam: that login's serial (0: whichever).
constexpr int32_t LOGIN_CANCEL = 8;
// Answered with a new login serial in wParam; starts nothing.
constexpr int32_t LOGIN_SERIAL = 16;

// MSG_SELFSECTOR.
constexpr int32_t SELFSECTOR_ADDED = 1;
constexpr int32_t SELFSECTOR_REMOVED = 2;

// The status texts that travel in the messages (UTF-8).
constexpr char kTextConnecting[] = "正在连接服务器...";
constexpr char kTextConnected[] = "连接服务器成功";
constexpr char kTextLoggingIn[] = "正在登录服务器...";
constexpr char kTextLoading[] = "正在加载初始化数据...";
constexpr char kTextWorking[] = "开始接收行情数据";
constexpr char kTextTradeDates[] = "收到交易日列表";
constexpr char kTextStockList[] = "收到股票列表";
constexpr char kTextSectorList[] = "收到板块列表";
constexpr char kTextLastClose[] = "收到前收盘列表";
constexpr char kTextTradeDayChanged[] = "市场交易日改变";
constexpr char kTextUserDisconnect[] = "用户主动断开网络";
constexpr char kTextUserConfig[] = "初始化用户配置";
constexpr char kTextStoreFailed[] = "本地行情数据文件无法打开，行情数据不会保存到本机。";
constexpr char kTextStoreSaveFailed[] = "本地行情数据未能保存，请检查磁盘。";

} // namespace pubdef
} // namespace ui
