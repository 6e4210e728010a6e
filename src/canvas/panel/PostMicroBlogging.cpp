/*
 * Lets the user write a short post, choose its kind, attach a screenshot and send it through the
 * blog data manager. The constructor restores the stored choices and connects the signals; buildUi
 * must run once to make the controls, and handlers that can run earlier test for them. A
 * screenshot hides the window, goes through the application object and returns in slotComplete.
 * Sending stores a post id in m_postId, which blocks further sends until recvBlogData receives the
 * answer with that id.
 */
#include "canvas/panel/PostMicroBlogging.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/popview/ThumbnailsView.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/KxBlogDataMgr.h"
#include "ui/manager/PathManager.h"

namespace canvas {
namespace popview {

using client2::control::blogcommander::KxBlogData;

const char *const PostMicroBlogging::kPostPath = "/soft/share_weibo";

namespace {

constexpr int kFontId = 15;
constexpr int kBodyImage = 214;
constexpr int kCornerImage = 188;
constexpr int kSendImage = 203;
constexpr int kPhotoImage = 216;
constexpr int kCounterColor = 3;
constexpr int kTextFlags = 388;
constexpr int kWidth = 577;
constexpr int kHeight = 343;
constexpr int kThumbnailGap = 20;
constexpr int kShareImage = 1;
constexpr int kRecommendImage = 11;
constexpr int kBearishImage = 12;
const char kSendBubbleKey[] = "mirco1";
const char kBubbleKindKey[] = "mirco2";

// One choice of the window. The number stored and sent for it is not kept here but derived from
// the image by ImageManager::typeForImage.
struct PostKind
{
    const char *caption;
    int image;
};

// The order is the order on screen, three to a row. buildUi relies on the last entry being alone
// in its row and gives it the width of the first.
const PostKind kPostKinds[] = {
    {"大盘分时看多", 3},  {"大盘中线看多", 15}, {"推荐股票", 11},  {"大盘分时看空", 4},
    {"大盘中线看空", 16}, {"看淡股票", 12},     {"分享与评论", 1},
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QSize imageSize(int imageId)
{
    return manager::ImageManager::instance().size(imageId);
}

// Measured in the font the buttons are given, so widths computed from it fit their captions.
int textWidth(const QString &value)
{
    return QFontMetrics(manager::FontManager::instance().font(kFontId)).horizontalAdvance(value);
}

manager::UserConfManager &settings()
{
    return manager::UserConfManager::getInstance();
}

} // namespace

// Takes the excess from just before the cursor, where text was last typed or pasted, and only what
// is left over from the end. With limit 5, "abcXYZde" and cursor 6 become "abcde" and cursor 3.
// With "abcdefgh" and cursor 2, "ab" goes first and then "h", giving "cdefg" and cursor 0.
PostMicroBlogging::Cut PostMicroBlogging::cutToLimit(const QString &value, int cursor, int limit)
{
    Cut cut {value, std::max(0, std::min(cursor, int(value.size())))};
    const int excess = int(value.size()) - limit;
    if (excess <= 0)
        return cut;
    const int beforeCursor = std::min(excess, cut.cursor);
    cut.text.remove(cut.cursor - beforeCursor, beforeCursor);
    cut.cursor -= beforeCursor;
    cut.text.chop(excess - beforeCursor);
    cut.cursor = std::min(cut.cursor, int(cut.text.size()));
    return cut;
}

// The kind is sent only along with a bubble: kind 3 with a bubble and no picture ends in
// "&type=3&has_picture=0", without a bubble in "&has_picture=0" alone.
QString PostMicroBlogging::postPath(bool sendBubble, int bubbleKind, bool hasPicture)
{
    QString path = QLatin1String(kPostPath) + QLatin1String("?result_format=xml");
    if (sendBubble)
        path += QStringLiteral("&type=%1").arg(bubbleKind);
    return path + QStringLiteral("&has_picture=%1").arg(hasPicture ? 1 : 0);
}

std::vector<int> PostMicroBlogging::postKinds()
{
    std::vector<int> kinds;
    for (const PostKind &kind : kPostKinds)
        kinds.push_back(manager::ImageManager::typeForImage(kind.image));
    return kinds;
}

PostMicroBlogging::PostMicroBlogging(QWidget *parent, const QString &title, ui::manager::KxBlogDataMgr *blog)
    : PopView(parent, Qt::WindowFlags())
    , m_blog(blog)
    , m_bubbleKind(manager::ImageManager::typeForImage(kShareImage))
{
    setWindowTitle(title);
    connect(&KeySmartMgr::getInstance(), &KeySmartMgr::sigCloseKeySmart, this,
            &PostMicroBlogging::slotCloseKeySmart);

    // An empty stored value means nothing was chosen yet and keeps the default; text that is not a
    // number reads as 0, which is off.
    const std::string storedBubble = settings().globalValue(kSendBubbleKey);
    if (!storedBubble.empty())
        m_sendBubble = std::atoi(storedBubble.c_str()) != 0;
    const std::string storedKind = settings().globalValue(kBubbleKindKey);
    if (!storedKind.empty())
        m_bubbleKind = std::atoi(storedKind.c_str());

    setHasTitleBar(false);
    setPersistent(true);
    bodySkin().imageId = kBodyImage;

    // The application object relays the screenshot overlay; it is found by
    // its signals, the program's own object being out of this room's reach.
    QObject *application = QCoreApplication::instance();
    // indexOfSignal wants the normalised signature, without a space after the comma; with one it
    // would find nothing and the overlay would stay unconnected. An application object lacking
    // these signals is simply left out.
    const QMetaObject *meta = application ? application->metaObject() : nullptr;
    if (meta && meta->indexOfSignal("sigVis(bool)") >= 0)
        connect(this, SIGNAL(sigVis(bool)), application, SIGNAL(sigVis(bool)));
    if (meta && meta->indexOfSignal("sigComplete(bool,QRect)") >= 0)
        connect(application, SIGNAL(sigComplete(bool, QRect)), this, SLOT(slotComplete(bool, QRect)));

    if (m_blog)
        connect(m_blog.data(), &ui::manager::KxBlogDataMgr::sigConnectionChange, this,
                &PostMicroBlogging::slotBlogConnection);
}

PostMicroBlogging::~PostMicroBlogging() = default;

// The text editor marks the window as built, so a second call changes nothing.
void PostMicroBlogging::buildUi()
{
    if (m_textEdit)
        return;
    const QFont &font = manager::FontManager::instance().font(kFontId);
    const QSize sendSize = imageSize(kSendImage);
    const QSize photoSize = imageSize(kPhotoImage);
    // Height of a row of choices: the text height, but at least the send button's height plus 10.
    const int h = std::max(QFontMetrics(font).height(), sendSize.height() + 10);

    const std::shared_ptr<PanelCanvas> root = contentPanel();
    root->setFontId(kFontId);

    m_titleBar = createBarCanvas();
    m_titleBar->setActions({});
    m_titleBar->setMovable(true);
    m_titleBar->setFontId(kFontId);
    const int lineFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    m_titleBar->setText(text("您还可以再输入"), -1, 0, lineFlags);
    // The title is three separate texts, and the remaining count is number 1, so showCount can
    // replace it without touching the words around it.
    m_titleBar->setText(QString::number(kMaxLength), kCounterColor, 1, lineFlags);
    m_titleBar->setText(text("字"), -1, 2, lineFlags);
    root->addItem(LayoutItem(m_titleBar, layoutmode::TopRight, {0, 32, 25, 1, 30, 0}));

    auto inner = std::make_shared<PanelCanvas>();
    inner->setFontId(kFontId);
    root->addItem(LayoutItem(inner, layoutmode::Fill, {0, 0, 15, 33, 15, 5}));

    button::ButtonPtr close = button::createButton(-1, -1, -1);
    close->setTip(text("点击关闭").toStdString(), std::string());
    close->setStretch(true);
    root->addItem(LayoutItem(close, layoutmode::TopRight, {24, 24, 0, 0, 0, 0}));
    connect(close.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setFont(font);
    m_textEdit->setAcceptRichText(false);
    connect(m_textEdit, &QTextEdit::textChanged, this, &PostMicroBlogging::slotTxtChange);
    auto editHolder = std::make_shared<SimpleCanvas>();
    editHolder->setFontId(kFontId);
    editHolder->setSubWidget(m_textEdit, QSize(0, 0));
    // The bottom margin ends the editor about where the bubble row begins, which sits 156 above
    // the bottom and is h high.
    inner->addItem(LayoutItem(editHolder, layoutmode::Fill, {0, 0, 0, 5, 0, h + 155}));
    m_textEdit->show();

    auto bubble = std::make_shared<button::CheckButton>(2, 17, 17);
    bubble->setFontId(kFontId);
    bubble->setChecked(m_sendBubble, false);
    bubble->setStretch(false);
    bubble->setText(text("是否同时发送泡泡"));
    bubble->setId(kBubbleId);
    // The bubble check box must be the first entry: slotSelected takes the front as the bubble and
    // treats those from position 1 on as the kinds.
    m_kindButtons.push_back(bubble);
    inner->addItem(
        LayoutItem(bubble, layoutmode::BottomLeft, {textWidth(bubble->text()) + h, h, 15, 0, 0, 156}));
    connect(bubble.get(), &button::Button::sigClicked, this, &PostMicroBlogging::slotSelected);

    const int firstWidth = textWidth(text(kPostKinds[0].caption)) + 30;
    const int count = int(sizeof(kPostKinds) / sizeof(kPostKinds[0]));
    for (int i = 0; i < count; ++i) {
        const int kind = manager::ImageManager::typeForImage(kPostKinds[i].image);
        auto kindButton = std::make_shared<button::CheckButton>(19, 18, 18);
        kindButton->setFontId(kFontId);
        kindButton->setChecked(false, false);
        kindButton->setStretch(false);
        kindButton->setText(text(kPostKinds[i].caption));
        kindButton->setId(kind);
        // A stored number that matches no kind leaves all of them unchecked.
        kindButton->setChecked(kind == m_bubbleKind, false);
        m_kindButtons.push_back(kindButton);
        // Three columns 198 apart and rows 37 apart, counted up from the bottom. Entry 4 is in row
        // 1, column 1: left 198 + 15 = 213, bottom 2 * 37 + 8 = 82. Entry 6 starts the last row at
        // left 15, bottom 45.
        const int left = (i % 3) * 198 + 15;
        const int bottom = (3 - i / 3) * 37 + 8;
        // The last kind sits alone in its row; it lines up with the first.
        const int width = i == count - 1 ? firstWidth : textWidth(kindButton->text()) + 30;
        inner->addItem(LayoutItem(kindButton, layoutmode::BottomLeft, {width, h - 2, left, 0, 0, bottom}));
        connect(kindButton.get(), &button::Button::sigClicked, this, &PostMicroBlogging::slotSelected);

        const int icon = kPostKinds[i].image;
        // Only a picture beside the caption: it is neither connected nor kept with the kinds, so
        // choosing works through the button with the text.
        auto iconButton = std::make_shared<button::CheckButton>(icon, icon, icon);
        inner->addItem(
            LayoutItem(iconButton, layoutmode::BottomLeft, {h - 2, h - 2, left + width + 1, 0, 0, bottom}));
    }

    button::ButtonPtr send = button::createButton(kSendImage);
    send->setTip(text("点击发布微博").toStdString(), std::string());
    send->setTextFlags(kTextFlags);
    inner->addItem(
        LayoutItem(send, layoutmode::BottomRight, {sendSize.width(), sendSize.height(), 0, 0, 15, 8}));
    connect(send.get(), &button::Button::sigClicked, this, &PostMicroBlogging::slotSendbloging);

    // Centres the photo button on the send button, which sits 8 above the bottom: with heights 40
    // and 30 it comes to 5 + 8 = 13.
    const int photoBottom = static_cast<int>((sendSize.height() - photoSize.height()) * 0.5) + 8;
    button::ButtonPtr photo = button::createButton(kPhotoImage);
    photo->setTip(text("点击进入截图模式\r\n选择图片后会自动返回").toStdString(), std::string());
    photo->setTextFlags(kTextFlags);
    inner->addItem(LayoutItem(photo, layoutmode::BottomLeft,
                              {photoSize.width(), photoSize.height(), 15, 0, 0, photoBottom}));
    connect(photo.get(), &button::Button::sigClicked, this, &PostMicroBlogging::slotPhoto);

    // The status text lies between the photo and send buttons; its side margins are multiples of
    // the photo button's width.
    m_statusLabel = button::createButton(-1, -1, -1);
    m_statusLabel->setTextFlags(kTextFlags);
    inner->addItem(
        LayoutItem(m_statusLabel, layoutmode::Bottom,
                   {0, photoSize.height(), 2 * photoSize.width(), 0, 6 * photoSize.width(), photoBottom}));

    // The window's own title bar is off, so this bar has to pass on moves and window changes.
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);

    QRect geometry(0, 0, kWidth, kHeight);
    geometry.moveCenter(parentCentre(true));
    setGeometry(geometry);
    widgetCanvas()->canvas()->setVisible(true);
    widgetCanvas()->canvas()->update();
}

bool PostMicroBlogging::hasVisibleThumbnail() const
{
    return m_thumbnail && m_thumbnail->isVisible();
}

// In the window's own coordinates: left aligned, 20 below the lower edge. At height 343 that is
// (0, 363).
QPoint PostMicroBlogging::thumbnailPoint() const
{
    return QPoint(0, height() + kThumbnailGap);
}

void PostMicroBlogging::setStatus(const QString &value)
{
    if (m_statusLabel)
        m_statusLabel->setText(value, true);
}

void PostMicroBlogging::showCount(int remaining)
{
    if (!m_titleBar)
        return;
    m_titleBar->setText(QString::number(remaining), kCounterColor, 1,
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    m_titleBar->update();
}

void PostMicroBlogging::slotReturnPressed()
{
    slotClickedOk(0);
}

// The window hides first so that it is not in the picture. Hiding goes through setVisible(false),
// which also drops the former thumbnail.
void PostMicroBlogging::slotPhoto(int)
{
    hide();
    std::printf("%s %d\n", "canvas::popview::PostMicroBlogging::slotPhoto", isVisible() ? 1 : 0);
    std::fflush(stdout);
    // The overlay is asked for from the event loop, after this handler has returned, which gives
    // the hiding a chance to take effect first.
    QTimer::singleShot(1, this, &PostMicroBlogging::slotDelayVis);
}

void PostMicroBlogging::slotDelayVis()
{
    emit sigVis(true);
}

void PostMicroBlogging::slotComplete(bool ok, const QRect &rect)
{
    // Shown again after a cancelled screenshot too. This comes first because setVisible clears the
    // status, which would wipe a message set further down.
    show();
    if (!m_thumbnail) {
        m_thumbnail.reset(new ThumbnailsView(this));
        m_thumbnail->buildUi();
    }
    if (!ok)
        return;
    // Text the panel finds under the chosen rectangle replaces what was typed; if none is found,
    // the typed text stays.
    QString collected;
    if (panel::GlobalPanel *panel = panel::GlobalPanel::instance())
        panel->collectText(rect, collected);
    const QPixmap picture(ui::manager::PathManager::getInstance().newImagePath(0));
    // An unreadable picture hides the thumbnail, and slotSendbloging takes a hidden thumbnail as
    // no picture.
    if (picture.isNull()) {
        setStatus(text("无法读取截图文件"));
        m_thumbnail->hide();
    } else {
        m_thumbnail->setThumbnail(picture, thumbnailPoint());
        m_thumbnail->show();
    }
    if (!collected.isEmpty() && m_textEdit)
        m_textEdit->setPlainText(collected);
}

// Runs on every change of the text, whether typed, pasted or set by the program, so setPlainText
// elsewhere in this class is held to the limit as well.
void PostMicroBlogging::slotTxtChange()
{
    if (!m_textEdit || m_cutting)
        return;
    const QString current = m_textEdit->toPlainText();
    if (current.size() > kMaxLength) {
        const Cut cut = cutToLimit(current, m_textEdit->textCursor().position());
        // Setting the cut text emits textChanged again; the flag stops that inner call.
        // setPlainText also moves the cursor to the start, so it is put back afterwards.
        m_cutting = true;
        m_textEdit->setPlainText(cut.text);
        QTextCursor cursor = m_textEdit->textCursor();
        cursor.setPosition(cut.cursor);
        m_textEdit->setTextCursor(cursor);
        m_cutting = false;
    }
    // The text is read again because it may just have been cut; at the limit the count shows 0.
    showCount(std::max(0, kMaxLength - int(m_textEdit->toPlainText().size())));
}

void PostMicroBlogging::slotSendbloging(int)
{
    // One post at a time: a second click must not publish the text twice.
    if (m_postId != 0 || !m_textEdit)
        return;
    if (!m_blog)
        return;
    setStatus(text("正在发送微博..."));
    // The visible thumbnail decides whether a picture goes along; its data is read again from the
    // screenshot file, not taken from the thumbnail.
    const bool withPicture = hasVisibleThumbnail();
    QByteArray picture;
    if (withPicture) {
        QFile file(ui::manager::PathManager::getInstance().newImagePath(0));
        // Leaves before an id is stored, so the user can press send again.
        if (!file.open(QIODevice::ReadOnly)) {
            setStatus(text("无法读取截图文件，微博未发出"));
            return;
        }
        picture = file.readAll();
    }
    int id = 0;
    m_blog->postDataWithBody(postPath(m_sendBubble, m_bubbleKind, withPicture), m_textEdit->toPlainText(),
                             picture, &id, this);
    // An id still 0 after the call leaves sending open; any other blocks it until the answer
    // comes.
    m_postId = id;
    if (m_postId != 0 && !m_blog->isConnected())
        setStatus(text("等待连接微博服务器..."));
}

void PostMicroBlogging::slotBlogConnection(bool connected)
{
    // The post that waited has been handed to the connection now up.
    if (connected && m_postId != 0)
        setStatus(text("正在发送微博..."));
}

// Answers with another id are ignored. The id is cleared before the result is looked at, so
// sending is possible again after each outcome. Only success empties the editor and hides the
// thumbnail; after a failure the text and the picture stay for another try.
void PostMicroBlogging::recvBlogData(int id, QSharedPointer<KxBlogData> data)
{
    if (id == 0 || id != m_postId)
        return;
    m_postId = 0;
    if (!data) {
        // The data manager never sends a post again once it may have gone.
        setStatus(text("连接中断，微博可能未发出"));
        return;
    }
    if (data->success == 0) {
        setStatus(text("发送失败：") + data->error);
        return;
    }
    setStatus(text("发送成功"));
    if (m_textEdit)
        m_textEdit->clear();
    if (m_thumbnail)
        m_thumbnail->hide();
}

// The receiver interface calls for it, but this window requests no pictures.
void PostMicroBlogging::recvBlogPicture(int, QString, QSharedPointer<QImage>) { }

// Serves the bubble check box and the kinds, told apart by the id. Each choice is stored at once,
// so the next window starts with it.
void PostMicroBlogging::slotSelected(int id)
{
    auto *clicked = qobject_cast<button::Button *>(sender());
    if (id == kBubbleId) {
        const std::shared_ptr<button::Button> &bubble = m_kindButtons.front();
        bubble->setChecked(!bubble->isChecked(), true);
        m_sendBubble = bubble->isChecked();
        settings().setGlobalValue(kSendBubbleKey, m_sendBubble ? "1" : "0");
        return;
    }
    m_bubbleKind = id;
    settings().setGlobalValue(kBubbleKindKey, std::to_string(id));
    for (std::size_t i = 1; i < m_kindButtons.size(); ++i) {
        const std::shared_ptr<button::Button> &kindButton = m_kindButtons[i];
        // On a click the pressed button itself is the chosen one; called directly, without a
        // sender, the id decides. The loop unchecks the others, which makes the kinds exclusive.
        const bool chosen = clicked ? kindButton.get() == clicked : kindButton->id() == id;
        kindButton->setChecked(chosen, true);
    }
    // These two kinds are about a single stock, so the stock search opens and its pick is written
    // into the post. A keyboard grab by the editor is released first, since it would keep the keys
    // from the search.
    if (id == manager::ImageManager::typeForImage(kRecommendImage)
        || id == manager::ImageManager::typeForImage(kBearishImage)) {
        if (m_textEdit)
            m_textEdit->releaseKeyboard();
        KeySmartMgr &search = KeySmartMgr::getInstance();
        search.showForPick(this, QString());
        connect(&search, &KeySmartMgr::sigSelCodeChange, this, &PostMicroBlogging::slotSelCodeChange);
    }
}

// Appends the pick to the text: name N, market sh and code 600000 add "N sh(600000)" and then the
// outlook. The recommended kind gives rising, any other kind in force at that moment falling.
void PostMicroBlogging::slotSelCodeChange(int, std::string market, std::string code)
{
    if (!m_textEdit)
        return;
    const QString name = manager::DataManager::getInstance().stockName(market, code);
    QString post = m_textEdit->toPlainText();
    // One arg call fills the three places in a single pass, so a percent sign in a name is not
    // taken for a place to fill.
    post += QStringLiteral("%1 %2(%3)")
                .arg(name, QString::fromStdString(market), QString::fromStdString(code));
    const bool rising = m_bubbleKind == manager::ImageManager::typeForImage(kRecommendImage);
    post += QStringLiteral(" %1").arg(rising ? text("看涨.") : text("看跌."));
    m_textEdit->setPlainText(post);
}

void PostMicroBlogging::slotCloseKeySmart() { }

// Hiding destroys the thumbnail, so a picture does not survive closing the window, and a status
// message lasts only until the next show or hide.
void PostMicroBlogging::setVisible(bool visible)
{
    if (!visible)
        m_thumbnail.reset();
    setStatus(QString());
    PopView::setVisible(visible);
}

// Paints the window's background itself, so it calls QDialog's handler and not PopView's. The
// buffer is made anew in the new size and pixel ratio before the body, stretched as a nine-patch,
// and the corner image are drawn into it.
void PostMicroBlogging::resizeEvent(QResizeEvent *event)
{
    widgetCanvas()->canvas()->applyScale();
    QDialog::resizeEvent(event);
    QPixmap &back = *getBackDC();
    const qreal ratio = paintRatio(this);
    back = newBufferPixmap(size(), true, ratio);
    manager::ImageManager &images = manager::ImageManager::instance();
    utils::paintNinePatchImage(&back, images.image(kBodyImage, ratio), rect(), bodySkin().border, false);
    const QImage corner = images.image(kCornerImage, ratio);
    if (!corner.isNull()) {
        QPainter painter(&back);
        // Placed by its logical width against the right edge: a corner 60 wide in a window 577
        // wide starts at 517.
        painter.drawImage(width() - images.size(kCornerImage).width(), 0, corner);
    }
    // A negative maskAlpha means the window has no mask. The background is already painted at this
    // point.
    if (bodySkin().maskAlpha >= 0)
        applyMask();
    placeContent();
    widgetCanvas()->canvas()->update();
}

void PostMicroBlogging::moveEvent(QMoveEvent *event)
{
    PopView::moveEvent(event);
    // The thumbnail does not move along by itself, so its place below the window is converted to
    // screen coordinates after each move.
    if (hasVisibleThumbnail())
        m_thumbnail->move(mapToGlobal(thumbnailPoint()));
}

} // namespace popview
} // namespace canvas
