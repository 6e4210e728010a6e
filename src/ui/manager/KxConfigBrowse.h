#pragma once

#include <cstdint>

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

class UserContext;

// One (meta id, field id, index) triple of a column's fields; the index is
// -1 when the definition leaves it out.
struct ColumnField
{
    int32_t metaId = 0;
    int32_t fieldId = 0;
    int32_t index = -1;
};

// One entry of a column's data request.
struct ColumnRequestItem
{
    int32_t metaId = 0;
    int32_t fieldId = 0;
    bool subscribe = true;
};

// One column definition of a browse list.
struct ColumnMeta
{
    int32_t id = 0;
    QString name;
    bool lock = false;
    int32_t width = 75;
    bool option = false;
    bool diffAddSub = false;
    QString diffAddSubExpr = QStringLiteral("0");
    QColor normalColor = QColor(Qt::color0);
    int32_t precision = 2;
    QString expr;
    QString format;
    QVector<ColumnField> fields;
    QVector<ColumnRequestItem> request;
    // 0 none, 1 ascending, 2 descending.
    int32_t sort = 0;
};

// Which columns a list shows, in which order, locked or sorted.
struct ColumnGroup
{
    // The element's tag, written back as it was.
    QString tag;
    int32_t id = 0;
    QString name;
    QVector<ColumnMeta> columns;
    // Read from "column_group_desc.xml", so written back to it; groups of
    // "column_desc.xml" stay where they are.
    bool fromGroupFile = false;
};

// One sector description: a named list of stocks.
struct SectorDescItem
{
    int32_t id = 0;
    QString name;
    int32_t type = 0;
    QString group = QStringLiteral("stock");
    QString sector = QStringLiteral("system");
    QStringList stocks;
};

// The user's browse lists: column definitions and groups from
// "column_desc.xml" and "column_group_desc.xml", sector descriptions from
// "sector_desc.xml". "column_desc.xml" is only read.
class KxConfigBrowse : public virtual KxConfigBase
{
public:
    // Category, then subcategory, then the groups in file order.
    using ColumnGroupMap = QMap<QString, QMap<QString, QList<ColumnGroup>>>;
    using SectorItemMap = QMap<QString, QList<SectorDescItem>>;

    explicit KxConfigBrowse(UserContext *userContext);
    ~KxConfigBrowse() override;

    // Clears everything, then reads the three files; true whatever they
    // gave.
    bool load() override;
    // Writes "column_group_desc.xml" and "sector_desc.xml"; true when both
    // were written.
    bool save() override;

    const ColumnGroupMap &columnGroups() const { return m_columnGroups; }
    const SectorItemMap &sectorItems() const { return m_sectorItems; }
    const QMap<int32_t, ColumnMeta> &columnMetas() const { return m_columnMetas; }

private:
    void readColumnFile(const char *fileName, bool groupFile);
    void readSectorFile();
    QByteArray columnGroupBytes() const;
    QByteArray sectorBytes() const;

    UserContext *m_userContext;
    ColumnGroupMap m_columnGroups;
    SectorItemMap m_sectorItems;
    QMap<int32_t, ColumnMeta> m_columnMetas;
};

} // namespace manager
} // namespace ui
