/*
 * Asks the user for a name in a small window holding a bar, an editable combo box and a confirm
 * button. createUi fills the combo from the given names or the constructor's text, then centres
 * the window. The close area goes to the base's cancel slot, while the button and Return both go
 * to its OK slot, which decides what exec returns. The combo stays readable after the run, so a
 * caller can take the text or index then.
 */
#include "canvas/popview/ReNameView.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace popview {

namespace {

constexpr int kMinimumWidth = 256;
constexpr double kGolden = 0.618;
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

int buttonWidth()
{
    return utils::textWidth(ReNameView::kDialogFontId, QString::fromUtf8("重置")) + 2;
}

} // namespace

ReNameView::ReNameView(QWidget *parent, const QString &title, const QString &text)
    : PopView(parent)
    , m_title(title)
    , m_text(text)
{
}

ReNameView::~ReNameView() = default;

QSize ReNameView::dialogSize()
{
    // The floor applies until a button is wider than 113: at 42 the sum is 114, so the width stays
    // 256 and the height is 158 (158.208 truncated); at 120 the width becomes 270 and the height
    // 166.
    const int width = std::max(kMinimumWidth, 15 + 15 + 2 * buttonWidth());
    return QSize(width, static_cast<int>(width * kGolden));
}

void ReNameView::createUi()
{
    const int rowHeight = utils::lineHeightFor(utils::fontHeight(kDialogFontId));
    m_contentPanel->setFontId(kDialogFontId);

    addDialogBar(m_title, kDialogFontId);
    addDialogBody(kDialogFontId);

    auto closeArea = button::createButton(-1, -1, -1);
    m_contentPanel->addItem(LayoutItem(closeArea, 2, {24, 24, 0, 0, 1, 0}));
    connect(closeArea.get(), &button::Button::sigClicked, this, &PopView::slotClickedCancel);

    m_combo = new QComboBox;
    m_combo->setFont(manager::FontManager::instance().font(kDialogFontId));
    m_combo->setEditable(true);
    m_combo->lineEdit()->setPlaceholderText(tr("name@example.com"));
    // Names get their position as item data, and the constructor's text is ignored once there is
    // at least one name.
    if (m_names.empty()) {
        m_combo->addItem(m_text, 0);
    } else {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            m_combo->addItem(QString::fromStdString(m_names[i]), static_cast<int>(i));
    }
    m_combo->setCurrentIndex(0);
    auto holder = std::make_shared<SimpleCanvasEx>();
    holder->setFontId(kDialogFontId);
    m_bodyPanel->addItem(LayoutItem(holder, 4, {0, 0, 0, 5, 0, rowHeight + 5}));
    holder->setSubWidget(m_combo, QSize());
    m_combo->show();
    connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, &ReNameView::slotReturnPressed);

    auto ok = button::createButton(-1, -1, -1);
    ok->setFontId(kDialogFontId);
    ok->setText(QString::fromUtf8("确定"), false);
    ok->setTextFlags(kCentred);
    m_contentPanel->addItem(LayoutItem(ok, 7, {0, rowHeight, 0, 0, 0, 15}));
    connect(ok.get(), &button::Button::sigClicked, this, &PopView::slotClickedOk);

    QRect frame(QPoint(0, 0), dialogSize());
    frame.moveCenter(parentCentre(m_mapCentre));
    setGeometry(frame);
    widgetCanvas()->canvas()->setVisible(true);
}

std::string ReNameView::currentText() const
{
    // Empty before createUi has made the combo, or once its host has deleted it.
    return m_combo ? m_combo->currentText().toUtf8().toStdString() : std::string();
}

int ReNameView::currentIndex() const
{
    // Typing alone does not move the index, so it can point at an entry whose text differs from
    // currentText.
    return m_combo ? m_combo->currentIndex() : -1;
}

void ReNameView::slotReturnPressed()
{
    slotClickedOk(0);
}

} // namespace popview
} // namespace canvas
