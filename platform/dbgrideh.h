#pragma once
#include "platform/gridexport.h"
#include "platform/gridsource.h"

#include <QList>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>

class QAbstractItemModel;

namespace platform {

// The data grid with a footer row of the list windows (DBGridEh1).
//
// A window declares its columns once; only those columns are shown and
// exported, whatever else the query selects. Bind the grid to a shared query
// of DM1 (every data::SharedQuery is a platform::GridSource):
//
//   DBGridEh1 = new platform::DBGridEh(this);
//   DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
//   DBGridEh1->setColumns({
//       platform::GridColumn(QStringLiteral("卡号")).sized(130).footerLabel(QStringLiteral("合计")),
//       platform::GridColumn(QStringLiteral("会员卡类别"), QStringLiteral("会员卡类型")).sized(70).footerCount(),
//       platform::GridColumn(QStringLiteral("积分")).sized(60).footerSum(),
//       platform::GridColumn(QStringLiteral("挂失标志")).asYesNo(),
//       platform::GridColumn(QStringLiteral("日期")).formatted([](const QVariant &v) {
//           return data::showDate(v.toString()); }),
//   });
//   DBGridEh1->setTitleHint(QStringLiteral("单击列头可排序！"));
//   DBGridEh1->setSource(DM1->ADOQuery4);
//
// Footers: footerLabel(text) is fixed text, footerCount() the number of rows
// of the whole result, footerSum() the sum of the column over the whole
// result (aggregates of the query, never the rows loaded so far). They are
// worked out again whenever the query opens, closes or reopens.
//
// The current row: currentValue(field) / currentText(field) read any field of
// the query (shown or not) in the selected row, and the query's own cursor
// follows the selection, so `DM1->ADOQuery4->text(...)` reads that row too. A
// click on a title sorts the whole result by that column, a second click on
// the same title the other way (setSortable(false) turns it off). With
// setMultiSort(true) the rows are sorted by several columns at once: the
// title clicked last decides, and the columns clicked before it order the
// rows it leaves tied, each title showing its direction and, when several
// are sorted, its place. The selected record stays selected wherever a sort
// puts it.
// The rows are read on demand and only a window of them is held, so the
// scroll bar, Ctrl+End and setCurrentRow reach any row of a large result at
// once.
//
// Export: exportTable() gives the writers of platform/gridexport.h every row
// of the query in the grid's order, the titles and the footer.
struct GridColumn {
    enum class Footer { None, Text, RowCount, Sum };

    QString field;
    QString title; // the field name when empty
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Footer footer = Footer::None;
    QString footerText;
    bool yesNo = false; // shown and exported as "是"/"否"
    std::function<QString(const QVariant &)> format;

    GridColumn(QString field, QString title = {});

    GridColumn sized(int pixels) const;
    GridColumn centred() const;
    GridColumn aligned(Qt::Alignment a) const;
    GridColumn footerLabel(QString text) const;
    GridColumn footerCount() const;
    GridColumn footerSum() const;
    GridColumn asYesNo() const;
    // Shows and exports the value as this text (dates, times, states).
    GridColumn formatted(std::function<QString(const QVariant &)> fn) const;

    QString shownTitle() const { return title.isEmpty() ? field : title; }
    // The cell as shown and exported: a number, a text or null.
    QVariant cell(const QVariant &stored) const;
};

class DBGridEh : public QTableView {
    Q_OBJECT
public:
    explicit DBGridEh(QWidget *parent = nullptr);
    ~DBGridEh() override;

    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn> &columns() const { return m_columns; }

    // The data set shown (DataSource); nullptr unbinds.
    void setSource(GridSource *source);
    GridSource *source() const;

    void setTitleHint(const QString &hint);
    void setSortable(bool on) { m_sortable = on; }
    bool isSortable() const { return m_sortable; }
    void setMultiSort(bool on) { m_multiSort = on; }
    // Columns share the grid's width in proportion to their declared widths.
    // Either way a column is never narrower than its title, its footer and
    // its values on the first screen of rows need.
    void setFitColumns(bool on);

    // The selected row (-1 when the grid is empty) and its fields by name.
    int currentRow() const;
    QVariant currentValue(const QString &field) const;
    QString currentText(const QString &field) const;
    // Selects a row (the query's cursor follows).
    void setCurrentRow(int row);
    // The first row at or after `fromRow`, in the shown order, where one of
    // the grid columns `columns` shows a text that `matches` accepts; -1 when
    // none. The data set answers in one pass; no row is read into the grid.
    int findRow(int fromRow, const QList<int> &columns, const std::function<bool(const QString &)> &matches) const;

    // Sorts as a click on column `column`'s title does, in that direction.
    void sortByTitle(int column, Qt::SortOrder order);
    // The grid columns the rows are sorted by, the deciding one first.
    SortKeys sortedColumns() const;

    bool hasFooter() const;
    // The footer cell as shown (empty for a column without a footer).
    QString footerText(int column) const;
    // Works the footers out again from the query's aggregates.
    void refreshFooter();

    ExportTable exportTable() const;

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class ColumnsModel;
    class Footer;
    class Header;

    void onSourceReset();
    void wantSums();
    void titleClicked(int column);
    void measureColumns();
    void applyWidths();
    void showSortIndicator();
    QVariantList footerCells() const;

    QList<GridColumn> m_columns;
    ColumnsModel *m_model = nullptr;
    Footer *m_footer = nullptr;
    Header *m_header = nullptr;
    GridSource *m_source = nullptr;
    QPointer<QAbstractItemModel> m_sourceModel;
    QStringList m_footerTexts;
    QList<int> m_needed; // per column: the width its title, footer and first rows need
    bool m_sortable = true;
    bool m_multiSort = false;
    bool m_fit = false;
    bool m_sorting = false;
};

} // namespace platform
