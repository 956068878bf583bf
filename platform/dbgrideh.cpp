/*
 * Shows a GridSource as a read-only table view. ColumnsModel matches each declared GridColumn to a
 * source model column by field name, formats cells through GridColumn::cell, and forwards the
 * source's row signals. Any source reset runs onSourceReset, which works out the footer texts,
 * measures and sizes the columns, marks the sorted titles and makes the first row current. The
 * Footer widget and the Header subclass only paint state prepared beforehand. Title clicks ask the
 * source to sort; m_sorting holds back onSourceReset during the sort so the selected record stays
 * selected.
 */
#include "platform/dbgrideh.h"

#include "platform/error.h"
#include "platform/guard.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <optional>

namespace platform {

namespace {
constexpr int kMeasuredRows = 40;
}

// ---------------------------------------------------------------- GridColumn

GridColumn::GridColumn(QString f, QString t) : field(std::move(f)), title(std::move(t)) {}

// Each builder returns a changed copy, so calls chain from one base column without altering it,
// e.g. GridColumn(f, t).sized(80).centred().
GridColumn GridColumn::sized(int pixels) const
{
    GridColumn c = *this;
    c.width = pixels;
    return c;
}

GridColumn GridColumn::centred() const { return aligned(Qt::AlignCenter); }

GridColumn GridColumn::aligned(Qt::Alignment a) const
{
    GridColumn c = *this;
    c.alignment = a;
    // A purely horizontal alignment gets vertical centring added, so AlignRight becomes
    // AlignRight|AlignVCenter; an alignment that already names a vertical flag is kept as given.
    if (!(a & Qt::AlignVertical_Mask))
        c.alignment |= Qt::AlignVCenter;
    return c;
}

GridColumn GridColumn::footerLabel(QString text) const
{
    GridColumn c = *this;
    c.footer = Footer::Text;
    c.footerText = std::move(text);
    return c;
}

GridColumn GridColumn::footerCount() const
{
    GridColumn c = *this;
    c.footer = Footer::RowCount;
    return c;
}

GridColumn GridColumn::footerSum() const
{
    GridColumn c = *this;
    c.footer = Footer::Sum;
    return c;
}

GridColumn GridColumn::asYesNo() const
{
    GridColumn c = *this;
    c.yesNo = true;
    return c;
}

GridColumn GridColumn::formatted(std::function<QString(const QVariant &)> fn) const
{
    GridColumn c = *this;
    c.format = std::move(fn);
    return c;
}

// A custom format wins outright and also sees null values. Otherwise null or invalid gives an
// empty value, yes/no columns give 是 or 否, numbers become double, and other types become their
// string form.
QVariant GridColumn::cell(const QVariant &stored) const
{
    if (format)
        return format(stored);
    if (stored.isNull() || !stored.isValid())
        return {};
    if (yesNo) {
        bool truth = false;
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().trimmed();
            // A string counts as true when it is 是, "true" in any case, or parses to a nonzero
            // number, so "0", "" and "no" all give 否.
            truth = s == QStringLiteral("是") || s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                    || s.toDouble() != 0;
        } else {
            truth = stored.toDouble() != 0;
        }
        return truth ? QStringLiteral("是") : QStringLiteral("否");
    }
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Every integer and floating type is passed on as one type, double.
        return stored.toDouble();
    case QMetaType::QString:
        return stored;
    default:
        return stored.toString();
    }
}

// -------------------------------------------------------------- ColumnsModel

// Shows the declared columns of the bound data set, in their order; rows load
// on demand as the data set's own model does.
class DBGridEh::ColumnsModel : public QAbstractTableModel {
public:
    ColumnsModel(DBGridEh *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    // m_src is a QPointer, which becomes null once the model is deleted, so a GridSource is
    // reported only while its model still lives.
    GridSource *source() const { return m_src ? m_gs : nullptr; }
    QAbstractItemModel *sourceModel() const { return m_src; }

    void setSource(GridSource *gs)
    {
        // The swap happens inside one reset, so views never read the old mapping against the new
        // model. The old model's signals are cut off first so they no longer reach this model.
        beginResetModel();
        if (m_src)
            disconnect(m_src, nullptr, this, nullptr);
        m_gs = gs;
        m_src = gs ? gs->gridModel() : nullptr;
        if (m_src)
            connectSource();
        remap();
        endResetModel();
    }

    void setColumns(const QList<GridColumn> &columns)
    {
        beginResetModel();
        m_columns = columns;
        remap();
        endResetModel();
    }

    int sourceColumn(int column) const
    {
        // Returns -1 for an out-of-range grid column, and also for a field the source lacks.
        return column >= 0 && column < m_map.size() ? m_map[column] : -1;
    }
    // indexOf gives the first match, so when two grid columns show the same field only the first
    // one is found.
    int columnOfSource(int sourceColumn) const { return sourceColumn < 0 ? -1 : int(m_map.indexOf(sourceColumn)); }

    QVariant stored(int row, int column) const
    {
        const int sc = sourceColumn(column);
        if (!m_src || sc < 0)
            return {};
        // Reads the EditRole, the raw value before GridColumn::cell formats it. An unmapped column
        // yields an invalid value, which cell shows as empty unless a format is set.
        return m_src->index(row, sc).data(Qt::EditRole);
    }

    // Looks up each declared field by name in the current source. It must rerun whenever the
    // columns, the source or the source's columns change, which is why every reset path here calls
    // it before endResetModel.
    void remap()
    {
        m_map.clear();
        for (const GridColumn &c : m_columns)
            m_map.append(source() ? m_gs->gridFieldIndex(c.field) : -1);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_src ? 0 : m_src->rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.column() >= m_columns.size())
            return {};
        const GridColumn &c = m_columns[index.column()];
        // DisplayRole is the formatted value passed through exportCellText; measureColumns reads
        // this role, because data() defaults to it.
        if (role == Qt::DisplayRole)
            return exportCellText(c.cell(stored(index.row(), index.column())));
        if (role == Qt::EditRole)
            return c.cell(stored(index.row(), index.column()));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(c.alignment);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return QAbstractTableModel::headerData(section, orientation, role);
        const GridColumn &c = m_columns[section];
        if (role == Qt::DisplayRole)
            return c.shownTitle();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(c.alignment);
        // The hint from setTitleHint is the tooltip of every title.
        if (role == Qt::ToolTipRole && !m_hint.isEmpty())
            return m_hint;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells can be selected but never edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QString m_hint;

private:
    void connectSource()
    {
        // Mirrors the source's structural signals one to one, so views keep their rows without
        // full resets. Only top-level row changes are passed on, because the grid is flat.
        QAbstractItemModel *s = m_src;
        connect(s, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(s, &QAbstractItemModel::modelReset, this, [this] {
            // The mapping is rebuilt before endResetModel so views read the new layout. The grid
            // then refreshes its footer, widths and current row.
            remap();
            endResetModel();
            m_grid->onSourceReset();
        });
        connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &p, int first, int last) {
                    if (!p.isValid())
                        beginInsertRows({}, first, last);
                });
        connect(s, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &p) {
            if (!p.isValid())
                endInsertRows();
        });
        connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &p, int first, int last) {
                    if (!p.isValid())
                        beginRemoveRows({}, first, last);
                });
        connect(s, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &p) {
            if (!p.isValid())
                endRemoveRows();
        });
        connect(s, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
            // The grid's columns may come in any order, so a change in any source columns repaints
            // whole rows, across every declared column of those rows.
            if (!m_columns.isEmpty())
                emit dataChanged(index(tl.row(), 0), index(br.row(), int(m_columns.size()) - 1));
        });
        // Columns that come or go change the mapping: start again.
        connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] { beginResetModel(); });
        connect(s, &QAbstractItemModel::columnsInserted, this, [this] {
            remap();
            endResetModel();
        });
        connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] { beginResetModel(); });
        connect(s, &QAbstractItemModel::columnsRemoved, this, [this] {
            remap();
            endResetModel();
        });
        // The data set goes before the grid: forget it before anyone asks it.
        connect(s, &QObject::destroyed, this, [this] {
            m_src = nullptr;
            m_gs = nullptr;
            beginResetModel();
            remap();
            endResetModel();
        });
    }

    DBGridEh *m_grid;
    GridSource *m_gs = nullptr;
    QPointer<QAbstractItemModel> m_src;
    QList<GridColumn> m_columns;
    QList<int> m_map;
};

// -------------------------------------------------------------------- Footer

// The yellow footer row between the rows and the horizontal scroll bar. It
// paints texts worked out beforehand: painting never reads the database.
class DBGridEh::Footer : public QWidget {
public:
    explicit Footer(DBGridEh *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("footer")); }

protected:
    // Each footer cell is placed over its title's on-screen section. Hidden sections and sections
    // scrolled fully out of view are skipped, so the texts stay lined up after resizing, moving or
    // horizontal scrolling.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 0));
        const QHeaderView *h = m_grid->horizontalHeader();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i))
                continue;
            const QRect r(h->sectionViewportPosition(i), 0, h->sectionSize(i), height());
            if (r.right() < 0 || r.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.right(), 0, r.right(), height());
            p.setPen(palette().color(QPalette::WindowText));
            // Sections beyond the declared columns fall back to left alignment.
            const Qt::Alignment a = i < m_grid->m_columns.size() ? m_grid->m_columns[i].alignment
                                                                   : Qt::AlignLeft | Qt::AlignVCenter;
            // A 3-pixel inset on each side keeps the text off the separator lines.
            p.drawText(r.adjusted(3, 0, -3, 0), int(a), m_grid->footerText(i));
        }
    }

private:
    DBGridEh *m_grid;
};

// -------------------------------------------------------------------- Header

// The titles: each sorted column shows its direction and, when several are
// sorted, its place before the arrow (1 decides, 2 orders what 1 leaves
// tied...).
class DBGridEh::Header : public QHeaderView {
public:
    explicit Header(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    void setSorted(SortKeys sorted)
    {
        m_sorted = std::move(sorted);
        // The titles are repainted so the arrows and numbers follow a new sort.
        viewport()->update();
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const int place = placeOf(logicalIndex);
        // Every sorted column gets an arrow, not only the deciding one.
        if (place >= 0)
            // As QHeaderView marks its one sorted section.
            option->sortIndicator = m_sorted[place].order == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                : QStyleOptionHeader::SortUp;
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        const int place = placeOf(logicalIndex);
        // Numbers are drawn only when two or more columns are sorted; a single sort shows its
        // arrow alone.
        if (place < 0 || m_sorted.size() < 2 || !rect.isValid())
            return;
        // Left of the arrow, which the styles draw at the title's right end.
        const int arrow = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this)
                          + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        QFont small = font();
        // The number uses three quarters of the title font, in points when the font has a point
        // size and otherwise in pixels, never below 1 pixel.
        if (small.pointSizeF() > 0)
            small.setPointSizeF(small.pointSizeF() * 0.75);
        else
            small.setPixelSize(std::max(1, small.pixelSize() * 3 / 4));
        painter->save();
        // The base leaves the painter clipped to the title's text.
        painter->setClipRect(rect);
        painter->setFont(small);
        painter->setPen(palette().color(QPalette::ButtonText));
        // place counts from 0, so the deciding column shows 1.
        painter->drawText(rect.adjusted(0, 0, -arrow, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(place + 1));
        painter->restore();
    }

private:
    int placeOf(int logicalIndex) const
    {
        // The position in the sort keys is the column's priority; an unsorted column gives -1.
        for (int i = 0; i < m_sorted.size(); ++i)
            if (m_sorted[i].column == logicalIndex)
                return i;
        return -1;
    }

    SortKeys m_sorted;
};

// ------------------------------------------------------------------ DBGridEh

DBGridEh::DBGridEh(QWidget *parent) : QTableView(parent)
{
    m_footer = new Footer(this);
    // The footer starts hidden; updateGeometries shows it only when some column declares a footer.
    m_footer->hide();
    m_header = new Header(this);
    setHorizontalHeader(m_header);
    m_model = new ColumnsModel(this);
    // The view always shows its own ColumnsModel; data sets are attached through setSource.
    QTableView::setModel(m_model);

    // Whole rows, one at a time, with no editing: the current row is the record the source
    // follows.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    // Fixed row height: sizing rows to their contents walks every row.
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Qt's single indicator stays off until showSortIndicator finds a sorted column.
    horizontalHeader()->setSortIndicatorShown(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // titleClicked runs inside runGuarded, because sortByTitle rethrows a failed sort.
        runGuarded([this, section] { titleClicked(section); });
    });
    // The footer has no model, so a change to section sizes, section order or the horizontal
    // scroll must repaint it to keep it lined up.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, repaintFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
}

DBGridEh::~DBGridEh() = default;

void DBGridEh::wantSums()
{
    // Tells the source which fields the footer will sum. Nothing is sent when no column sums or no
    // source is bound.
    GridSource *src = source();
    if (!src)
        return;
    QStringList fields;
    for (const GridColumn &c : m_columns)
        if (c.footer == GridColumn::Footer::Sum)
            fields << c.field;
    if (!fields.isEmpty())
        src->gridWantSums(fields);
}

void DBGridEh::setColumns(QList<GridColumn> columns)
{
    // Order matters here: the model remaps first, then the source learns the sum fields before
    // onSourceReset works out the footer, and updateGeometries last adds or removes the footer's
    // room.
    m_columns = std::move(columns);
    m_model->setColumns(m_columns);
    wantSums();
    onSourceReset();
    updateGeometries();
}

void DBGridEh::setSource(GridSource *source)
{
    // Binding the same source again is skipped, so the current row and widths stay. A null source
    // always goes through and empties the grid.
    if (source && source == m_model->source())
        return;
    m_model->setSource(source);
    wantSums();
    onSourceReset();
}

GridSource *DBGridEh::source() const { return m_model->source(); }

void DBGridEh::setTitleHint(const QString &hint)
{
    m_model->m_hint = hint;
    // std::max keeps the range valid (0..0) when there are no columns.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, std::max(0, int(m_columns.size()) - 1));
}

void DBGridEh::setFitColumns(bool on)
{
    m_fit = on;
    applyWidths();
}

void DBGridEh::measureColumns()
{
    // What the operator sees first: the title, the footer and the rows of the
    // first screen (a 768-pixel screen shows fewer than kMeasuredRows). Only
    // those rows: measuring every row walks the whole result.
    m_needed.clear();
    const QFontMetrics cellFont = fontMetrics();
    const QFontMetrics titleFont = horizontalHeader()->fontMetrics();
    // Cells are padded by the focus frame margin plus 1 on each side, and 4 more; titles are
    // padded by the header margin on both sides plus 4.
    const int cellPadding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int titlePadding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
    const int rows = std::min(m_model->rowCount(), kMeasuredRows);
    for (int i = 0; i < m_columns.size(); ++i) {
        int need = titleFont.horizontalAdvance(m_columns[i].shownTitle()) + titlePadding;
        // The footer text gets a flat 8 pixels of padding.
        need = std::max(need, cellFont.horizontalAdvance(footerText(i)) + 8);
        for (int r = 0; r < rows; ++r)
            need = std::max(need, cellFont.horizontalAdvance(m_model->index(r, i).data().toString()) + cellPadding);
        m_needed.append(need);
    }
}

void DBGridEh::applyWidths()
{
    // The declared widths (shared out over the grid's width when the columns
    // fit it), but never narrower than the column's whole value.
    QHeaderView *h = horizontalHeader();
    const int n = std::min(int(m_columns.size()), h->count());
    QList<int> widths(n), needed(n);
    for (int i = 0; i < n; ++i) {
        widths[i] = std::max(1, m_columns[i].width);
        // A column that has not been measured reads 0 here through value(), so its need falls to
        // the header's minimum section size.
        needed[i] = std::max(m_needed.value(i), h->minimumSectionSize());
    }
    const int available = viewport()->width();
    if (m_fit && available > 0) {
        // Columns too narrow for their values take what they need; the rest
        // share what is left in proportion to their declared widths.
        QList<bool> atNeed(n, false);
        // The loop repeats until no column newly falls below its need, because pinning one column
        // shrinks what the others share. Example: with 300 pixels, declared widths 100 and 200,
        // and needs 150 and 50, the first pass gives 100 and 200, so column 0 is pinned at 150.
        // The second pass gives column 1 all of the remaining 150, which still covers 50, so the
        // loop stops. It always ends, because columns are only ever pinned, never unpinned.
        for (bool changed = true; changed;) {
            changed = false;
            int left = available, declared = 0;
            for (int i = 0; i < n; ++i) {
                if (atNeed[i])
                    left -= needed[i];
                else
                    declared += std::max(1, m_columns[i].width);
            }
            for (int i = 0; i < n; ++i) {
                if (atNeed[i]) {
                    widths[i] = needed[i];
                    continue;
                }
                // Integer division rounds down, so fitted widths can add up to a few pixels less
                // than the viewport. When the needs exceed the width, left goes below zero and
                // there is nothing to share.
                widths[i] = declared > 0 ? std::max(0, left) * std::max(1, m_columns[i].width) / declared : 0;
                if (widths[i] < needed[i]) {
                    atNeed[i] = true;
                    changed = true;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i)
        h->resizeSection(i, std::max(widths[i], needed[i]));
}

void DBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Only fitted widths depend on the viewport width, so only they are worked out again on
    // resize.
    if (m_fit)
        applyWidths();
}

void DBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    // Room for the footer row below the rows, above the horizontal scroll bar.
    const int footer = hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
    QMargins m = viewportMargins();
    if (m.bottom() != footer) {
        m.setBottom(footer);
        setViewportMargins(m);
    }
    const QRect vg = viewport()->geometry();
    // vg.bottom() + 1 places the footer just under the viewport, in the bottom margin reserved
    // above.
    m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footer);
    m_footer->setVisible(footer > 0);
}

bool DBGridEh::hasFooter() const
{
    for (const GridColumn &c : m_columns)
        if (c.footer != GridColumn::Footer::None)
            return true;
    return false;
}

QString DBGridEh::footerText(int column) const
{
    // Empty for columns outside the computed list, for example before the first refreshFooter.
    return column >= 0 && column < m_footerTexts.size() ? m_footerTexts[column] : QString();
}

QVariantList DBGridEh::footerCells() const
{
    // Returns one value per declared column: the label, the row count as a double, or the sum.
    // Columns without a footer get an invalid value.
    GridSource *src = source();
    // The count and every sum in one pass over the result.
    QStringList sumFields;
    bool counted = false;
    for (const GridColumn &c : m_columns) {
        if (c.footer == GridColumn::Footer::Sum)
            sumFields << c.field;
        counted = counted || c.footer == GridColumn::Footer::RowCount;
    }
    std::optional<std::pair<qint64, QList<double>>> totals;
    if (src && (counted || !sumFields.isEmpty())) {
        try {
            totals = src->gridTotals(sumFields);
        } catch (const std::exception &) {
            // Worked out column by column below, so one bad column blanks only itself.
        }
    }

    QVariantList cells;
    int sumIndex = 0;
    for (const GridColumn &c : m_columns) {
        QVariant v;
        try {
            switch (c.footer) {
            case GridColumn::Footer::None:
                break;
            case GridColumn::Footer::Text:
                v = c.footerText;
                break;
            case GridColumn::Footer::RowCount:
                // Without totals, the count comes from its own source call, or 0 when there is no
                // source.
                v = double(totals ? totals->first : src ? src->gridTotalRows() : 0);
                break;
            case GridColumn::Footer::Sum:
                // sumIndex walks the totals in the order sumFields was built, so the Nth Sum
                // column reads the Nth sum.
                v = totals ? totals->second.value(sumIndex) : src ? src->gridSum(c.field) : 0.0;
                ++sumIndex;
                break;
            }
        } catch (const std::exception &e) {
            // A footer that cannot be worked out stays empty; the rows still show.
            qWarning("%s: footer of %s: %s", qPrintable(objectName()), qPrintable(c.field), e.what());
            v = QVariant();
        }
        cells.append(v);
    }
    return cells;
}

void DBGridEh::refreshFooter()
{
    // Footer texts are worked out here, once per reset, so painting only reads m_footerTexts.
    m_footerTexts.clear();
    if (hasFooter())
        for (const QVariant &v : footerCells())
            m_footerTexts.append(exportCellText(v));
    m_footer->update();
}

void DBGridEh::onSourceReset()
{
    // Skipped while sortByTitle runs, so the resets a sort causes do not move to row 0 and lose
    // the selected record; sortByTitle then restores the sort marks and the current row itself.
    if (m_sorting)
        return;
    // Footer texts come first, because measureColumns measures them; the widths are then applied
    // from that measure.
    refreshFooter();
    measureColumns();
    applyWidths();
    showSortIndicator();
    setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
}

void DBGridEh::showSortIndicator()
{
    // The source's keys are shown as grid columns. Keys on fields the grid does not show are
    // dropped, and Qt's own indicator marks the deciding key.
    const SortKeys sorted = sortedColumns();
    QHeaderView *h = horizontalHeader();
    h->setSortIndicatorShown(!sorted.isEmpty());
    if (!sorted.isEmpty())
        h->setSortIndicator(sorted.first().column, sorted.first().order);
    m_header->setSorted(sorted);
}

SortKeys DBGridEh::sortedColumns() const
{
    SortKeys out;
    if (GridSource *src = source())
        for (const SortKey &k : src->gridSortKeys()) {
            const int column = m_model->columnOfSource(k.column);
            if (column >= 0)
                out.append({column, k.order});
        }
    return out;
}

int DBGridEh::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DBGridEh::setCurrentRow(int row)
{
    // A negative row, or no columns to place a cell in, clears the selection. The source is still
    // told about the row.
    if (row < 0 || m_columns.isEmpty()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        if (GridSource *src = source())
            src->gridCurrentRowChanged(row);
        return;
    }
    // A row past the end moves to the last row.
    if (row >= m_model->rowCount())
        row = m_model->rowCount() - 1;
    // Keeps the current column, or uses column 0 when there is none.
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(m_model->index(row, column));
    // Same row again (a reset to the first row): the cursor still follows.
    if (GridSource *src = source())
        src->gridCurrentRowChanged(row);
}

int DBGridEh::findRow(int fromRow, const QList<int> &columns, const std::function<bool(const QString &)> &matches) const
{
    // Searches the source from fromRow for the first row where the shown text of any given grid
    // column satisfies matches. The texts are formatted as the grid shows them, so the match sees
    // what the operator sees. Out-of-range columns are ignored, and -1 means no match or no
    // searchable column.
    GridSource *src = source();
    if (!src)
        return -1;
    QList<int> shown;   // grid columns the data set gives
    QList<int> sourced; // their model columns
    for (const int c : columns) {
        if (c < 0 || c >= m_columns.size())
            continue;
        const int sc = m_model->sourceColumn(c);
        if (sc < 0) {
            // A column the query lacks shows the same text on every row.
            if (matches(exportCellText(m_columns[c].cell(QVariant()))))
                return fromRow < m_model->rowCount() ? std::max(0, fromRow) : -1;
            continue;
        }
        shown << c;
        sourced << sc;
    }
    if (shown.isEmpty())
        return -1;
    const QList<GridColumn> declared = m_columns;
    // The values are read by position against shown, and a position the source does not give reads
    // as an invalid value.
    return src->gridFindRow(fromRow, sourced, [&](const QVariantList &values) {
        for (int i = 0; i < shown.size(); ++i)
            if (matches(exportCellText(declared[shown[i]].cell(values.value(i)))))
                return true;
        return false;
    });
}

void DBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only row changes reach the source; moving across the columns of the same row is ignored.
    if (current.row() == previous.row())
        return;
    if (GridSource *src = source()) {
        const int row = current.isValid() ? current.row() : -1;
        // Guarded, because the source's handler can throw inside Qt's signal.
        runGuarded([src, row] { src->gridCurrentRowChanged(row); });
    }
}

QVariant DBGridEh::currentValue(const QString &field) const
{
    // Reads the raw EditRole value straight from the source model by field name, so the field need
    // not be a grid column. A field the source lacks throws, while no source or no current row
    // gives an empty value.
    GridSource *src = source();
    const int row = currentRow();
    if (!src || row < 0)
        return {};
    const int column = src->gridFieldIndex(field);
    if (column < 0)
        throw Error(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), field));
    return m_model->sourceModel()->index(row, column).data(Qt::EditRole);
}

QString DBGridEh::currentText(const QString &field) const
{
    // Formatted through a plain GridColumn, so a declared column's yes/no or custom format does
    // not apply here.
    return exportCellText(GridColumn(field).cell(currentValue(field)));
}

void DBGridEh::titleClicked(int column)
{
    if (!m_sortable || !source())
        return;
    // The deciding column clicked again turns round; any other starts ascending.
    const SortKeys sorted = sortedColumns();
    // With column 2 deciding in ascending order, clicking 2 sorts it descending, and clicking it
    // again sorts it ascending. Clicking 3 sorts column 3 ascending.
    const bool turn = !sorted.isEmpty() && sorted.first().column == column
                      && sorted.first().order == Qt::AscendingOrder;
    sortByTitle(column, turn ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DBGridEh::sortByTitle(int column, Qt::SortOrder order)
{
    GridSource *src = source();
    const int sc = m_model->sourceColumn(column);
    if (!src || sc < 0)
        return;
    // With multiSort on, the clicked column becomes the deciding key and the earlier keys follow
    // in their order, minus the clicked one: keys (A,B) and a click on B give (B,A).
    SortKeys keys{{sc, order}};
    if (m_multiSort)
        for (const SortKey &k : src->gridSortKeys())
            if (k.column != sc)
                keys.append(k);
    int row = -1;
    // m_sorting holds back onSourceReset while the source sorts. On failure the flag is cleared
    // and the grid is reset fully before the error is passed on.
    m_sorting = true;
    try {
        // The source gets the current row and returns the row where that record now is.
        row = src->gridSort(keys, currentRow());
    } catch (...) {
        m_sorting = false;
        onSourceReset();
        throw;
    }
    m_sorting = false;
    // The record that was selected stays selected, wherever the sort put it:
    // an action then works on the row the operator sees selected.
    showSortIndicator();
    // std::max turns a returned -1 into the first row.
    setCurrentRow(m_model->rowCount() > 0 ? std::max(0, row) : -1);
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

ExportTable DBGridEh::exportTable() const
{
    // Titles, alignments and widths are taken now. Rows come later through forEachRow, which
    // captures copies of the column list and the mapping, so the export formats rows as the grid
    // did at this call. Each row is read from the source, not from the view.
    ExportTable t;
    for (const GridColumn &c : m_columns) {
        t.titles.append(c.shownTitle());
        t.alignments.append(c.alignment);
        t.widths.append(c.width);
    }
    GridSource *src = source();
    if (src) {
        QList<int> map;
        for (int i = 0; i < m_columns.size(); ++i)
            map.append(m_model->sourceColumn(i));
        const QList<GridColumn> columns = m_columns;
        t.forEachRow = [src, map, columns](const ExportTable::RowFn &fn) {
            src->gridForEachRow([&](const QVariantList &stored) {
                QVariantList row;
                row.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i)
                    row.append(columns[i].cell(map[i] >= 0 && map[i] < stored.size() ? stored[map[i]] : QVariant()));
                fn(row);
            });
        };
    } else {
        // Without a source the export has titles but no rows.
        t.forEachRow = [](const ExportTable::RowFn &) {};
    }
    if (hasFooter())
        t.footer = footerCells();
    return t;
}

} // namespace platform
