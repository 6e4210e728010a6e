/*
 * Maps menu command ids to their texts through a fixed table.
 */
#include "canvas/popview/MenuText.h"

#include <map>

namespace canvas {
namespace popview {

QString menuText(int id)
{
    // The lambda runs on the first call only; since C++11 other threads arriving meanwhile wait
    // for it.
    static const std::map<int, QString> texts = [] {
        const std::pair<int, const char *> table[] = {
            {0, "十字线"},         {1, "成交量"},     {2, "设置均线"},     {3, "最小显示8点"},
            {4, "指数列表"},       {7, "前一交易日"}, {8, "下一交易日"},   {9, "选择交易日"},
            {10, "当前交易日"},    {11, "不复权"},    {12, "复权"},        {13, "倒复权"},
            {14, "日线"},          {15, "周线"},      {16, "月线"},        {17, "季线"},
            {18, "半年线"},        {19, "年线"},      {20, "空心阳线"},    {21, "实心阳线"},
            {23, "F5设置"},        {24, "均线充满"},  {60, "填充"},        {200, "行情随动"},
            {201, "游标结点联动"}, {202, "联动设置"}, {10000, "成本均线"},
        };
        std::map<int, QString> result;
        // emplace keeps the first text of an id, so a repeated id would not replace it.
        for (const auto &entry : table)
            result.emplace(entry.first, QString::fromUtf8(entry.second));
        return result;
    }();
    const auto found = texts.find(id);
    // The separator's id, -1, has no text and ends here as an empty string.
    return found == texts.end() ? QString() : found->second;
}

} // namespace popview
} // namespace canvas
