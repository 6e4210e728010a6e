#pragma once

#include <map>
#include <memory>
#include <string>

#include <QObject>

#include "canvas/manager/IndexDesc.h"

namespace canvas {
namespace popview {
namespace standin {

// PLACEHOLDER until the chart index lands: the operations of an indicator
// that the parameter wizard reads and connects to, no more. Drop this file
// and use the chart's Index (and move the wizard beside it) then.
class Index : public QObject
{
    Q_OBJECT

public:
    explicit Index(const manager::IndexDesc &desc);

    const manager::IndexDesc &getDesc() const { return m_desc; }
    std::string getProperty(const std::string &key) const;
    void setProperty(const std::string &key, const std::string &value) { m_properties[key] = value; }
    // The "cost" property, 6.82 when absent.
    double cost() const;

public slots:
    void slotParamChange(std::string key, std::string value);
    void slotCheckShow(int line);
    void slotOver(int id);
    void slotShowTrade(int id);
    void slotSaveParam2Default(int);

private:
    void toggleSender(int id);

    manager::IndexDesc m_desc;
    std::map<std::string, std::string> m_properties;
};

using IndexPtr = std::shared_ptr<Index>;

} // namespace standin
} // namespace popview
} // namespace canvas
