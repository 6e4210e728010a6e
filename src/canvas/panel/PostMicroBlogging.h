#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QString>

#include "canvas/BarCanvas.h"
#include "canvas/popview/PopView.h"
#include "ui/manager/IBlogReceive.h"

class QTextEdit;

namespace ui {
namespace manager {
class KxBlogDataMgr;
}
} // namespace ui

namespace canvas {
namespace button {
class Button;
}
namespace popview {

class ThumbnailsView;

// The pop-up "发送微博": the user writes a post of at most 140 characters,
// picks one of seven post kinds (sent as "type" while the bubble box is
// checked), may pick a stock into the text and attach a screenshot, and
// sends it through the micro-blog data manager, which adds the user's
// identity. One view lives for the whole program; closing hides it.
class PostMicroBlogging : public PopView, public ui::manager::IBlogReceive
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 140;
    static constexpr int kBubbleId = 1000;
    static const char *const kPostPath;

    // The post text after the length cut and where its cursor goes.
    struct Cut
    {
        QString text;
        int cursor = 0;
    };
    // At most what lies before the cursor is removed (what was just typed
    // or pasted there), then the rest from the end.
    static Cut cutToLimit(const QString &text, int cursor, int limit = kMaxLength);
    // The path with the post's items; "type" only while bubbles are sent.
    static QString postPath(bool sendBubble, int bubbleKind, bool hasPicture);
    // The kinds of the seven post-kind buttons, in order.
    static std::vector<int> postKinds();

    // Posts go through the blog data manager (the Manager's in the program).
    PostMicroBlogging(QWidget *parent, const QString &title, ui::manager::KxBlogDataMgr *blog = nullptr);
    ~PostMicroBlogging() override;

    void buildUi();

    void recvBlogData(int id, QSharedPointer<client2::control::blogcommander::KxBlogData> data) override;
    void recvBlogPicture(int id, QString url, QSharedPointer<QImage> image) override;

    QTextEdit *textEdit() const { return m_textEdit; }
    ThumbnailsView *thumbnail() const { return m_thumbnail.get(); }
    BarCanvasPtr titleBar() const { return m_titleBar; }
    std::shared_ptr<button::Button> statusLabel() const { return m_statusLabel; }
    const std::vector<std::shared_ptr<button::Button>> &kindButtons() const { return m_kindButtons; }
    int bubbleKind() const { return m_bubbleKind; }
    bool sendBubble() const { return m_sendBubble; }
    // The id of the post on its way or waiting for the connection; 0 for none.
    int postId() const { return m_postId; }
    bool hasVisibleThumbnail() const;

    void setVisible(bool visible) override;

signals:
    void sigVis(bool visible);

public slots:
    void slotReturnPressed();
    void slotPhoto(int id);
    void slotComplete(bool ok, const QRect &rect);
    void slotTxtChange();
    void slotSendbloging(int id);
    void slotDelayVis();
    void slotSelected(int id);
    void slotSelCodeChange(int kind, std::string market, std::string code);
    void slotCloseKeySmart();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void slotBlogConnection(bool connected);
    void setStatus(const QString &text);
    void showCount(int remaining);
    QPoint thumbnailPoint() const;

    QTextEdit *m_textEdit = nullptr;
    std::unique_ptr<ThumbnailsView> m_thumbnail;
    BarCanvasPtr m_titleBar;
    std::shared_ptr<button::Button> m_statusLabel;
    std::vector<std::shared_ptr<button::Button>> m_kindButtons;
    QPointer<ui::manager::KxBlogDataMgr> m_blog;
    int m_bubbleKind;
    bool m_sendBubble = true;
    int m_postId = 0;
    bool m_cutting = false;
};

} // namespace popview
} // namespace canvas
