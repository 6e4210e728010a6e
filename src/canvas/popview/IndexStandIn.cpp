/*
 * Keeps an indicator's description and a string map of properties, both changed through slots. The
 * toggling slots act on the button that sent the signal and do nothing when the sender is not a
 * Button.
 */
#include "canvas/popview/IndexStandIn.h"

#include "canvas/button/Button.h"
#include "canvas/manager/UserConfManager.h"

namespace canvas {
namespace popview {
namespace standin {

namespace {

constexpr double kDefaultCost = 6.82;

} // namespace

Index::Index(const manager::IndexDesc &desc)
    : m_desc(desc)
{
}

std::string Index::getProperty(const std::string &key) const
{
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? std::string() : found->second;
}

double Index::cost() const
{
    const auto found = m_properties.find("cost");
    // The default covers only a missing key: atof turns text that is not a number into 0.
    return found == m_properties.end() ? kDefaultCost : std::atof(found->second.c_str());
}

void Index::slotParamChange(std::string key, std::string value)
{
    m_properties[key] = value;
    manager::UserConfManager::getInstance().setGlobalValue(key, value);
}

void Index::toggleSender(int id)
{
    auto *button = qobject_cast<button::Button *>(sender());
    if (!button)
        return;
    button->setChecked(!button->isChecked(), true);
    // Read after the flip, so the new state is stored: id 7 switched on gives key "7" the value
    // "1".
    m_properties[std::to_string(id)] = button->isChecked() ? "1" : "0";
}

void Index::slotCheckShow(int line)
{
    auto *button = qobject_cast<button::Button *>(sender());
    if (!button)
        return;
    button->setChecked(!button->isChecked(), true);
    // A line outside the list still flips its button but changes no description.
    if (line >= 0 && line < static_cast<int>(m_desc.vindexshow.size()))
        m_desc.vindexshow[static_cast<std::size_t>(line)] = button->isChecked() ? 1 : 0;
}

void Index::slotOver(int id)
{
    toggleSender(id);
}

void Index::slotShowTrade(int id)
{
    toggleSender(id);
}

void Index::slotSaveParam2Default(int) { }

} // namespace standin
} // namespace popview
} // namespace canvas
