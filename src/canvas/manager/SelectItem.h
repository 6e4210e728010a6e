#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>

namespace canvas {

// An entry of the selection trees that the select and tree pop-ups show.
class SelectItem : public QObject
{
    Q_OBJECT

public:
    SelectItem(const QString &text, const std::string &key);
    ~SelectItem() override;

    void setImages(int normal, int highlighted);
    void setSize(int width, int height) { size = QSize(width, height); }
    void addChild(const std::shared_ptr<SelectItem> &child);

    // Shown.
    QString text;
    // The code or command it stands for.
    std::string key;
    // Background pictures, normal and highlighted; -1 for none.
    int image = -1;
    int highlightImage = -1;
    // The item's own size; -1 x -1 when it has none.
    QSize size {-1, -1};
    std::vector<std::shared_ptr<SelectItem>> children;
    // 1: a list entry or tree row.
    int kind = 1;
    bool expanded = false;
    int checked = 0;
};

} // namespace canvas
