/*
 * Builds two clickable counters from one recipe, passes their clicks on and updates both texts
 * together.
 */
#include "canvas/index/CrestCorn.h"

#include "canvas/button/CheckButton.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

CrestCorn::CrestCorn() = default;

CrestCorn::~CrestCorn() = default;

void CrestCorn::layout()
{
    const auto place = [this](int image, const QString &text, int id, int leftCoef) {
        auto coin = std::make_shared<button::CheckButton>(image, image, -1);
        coin->setText(text, false);
        coin->setStretch(false);
        coin->setId(id);
        LayoutItem item;
        item.canvas = coin;
        item.mode = layoutmode::Left;
        item.width.set(0, 0, 90);
        item.left.set(0, 0, leftCoef);
        item.top.set(1, 0, 0);
        item.bottom.set(1, 0, 0);
        addItem(item);
        // Connected signal to signal, so the button's argument reaches the listeners without a
        // slot in between.
        connect(coin.get(), &button::Button::sigClicked, this, &CrestCorn::sigClicked);
        return coin;
    };
    m_gold = place(143, QStringLiteral("0"), 0, 4);
    m_blue = place(144, QStringLiteral("100"), 1, 98);
    // Runs after both coins exist and replaces their starting texts with formatted ones; the blue
    // amount comes first.
    slotCorn(100, 0);
}

void CrestCorn::slotCorn(double first, double second)
{
    // Amounts that arrive before layout() are dropped, as there is no coin yet to show them.
    if (!m_gold)
        return;
    QString text;
    utils::formatWithUnit(second, text, 2);
    m_gold->setText(text, isVisible());
    utils::formatWithUnit(first, text, 2);
    m_blue->setText(text, isVisible());
}

} // namespace index
} // namespace canvas
