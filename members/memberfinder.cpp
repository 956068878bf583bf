/*
 * Builds four search boxes with their buttons and a hidden pick box, and runs a LIKE search over
 * one member field when a button is clicked. The search fills the caller's pick query, shows it in
 * the grid and raises the pick box over the form. A double click in the grid hands the current
 * card number to the window's pick hook. The window's reset hook runs before each search.
 */
#include "members/memberfinder.h"

#include "data/sharedquery.h"
#include "platform/dbgrideh.h"
#include "platform/guard.h"
#include "platform/keypreview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The searched column of each row: a fixed name, never typed text.
const char16_t *const kFields[] = {u"会员姓名", u"地址", u"固定电话", u"移动电话"};
} // namespace

MemberFinder::MemberFinder(QWidget *form, data::SharedQuery *pickQuery, const QString &pickBoxName,
                           const QString &pickBoxCaption, const QString &buttonHint, Hooks hooks,
                           bool enterSearches)
    : QObject(form), m_query(pickQuery), m_hooks(std::move(hooks))
{
    QLineEdit **edits[] = {&Edit2, &Edit3, &Edit4, &Edit5};
    QPushButton **buttons[] = {&BitBtn5, &BitBtn6, &BitBtn7, &BitBtn8};
    // The index i ties together an edit, a button and a kFields entry: i=0 gives Edit2, BitBtn5
    // and the name column.
    for (int i = 0; i < 4; ++i) {
        auto *e = new QLineEdit(form);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 2));
        *edits[i] = e;
        auto *b = new QPushButton(form);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(i + 5));
        b->setToolTip(buttonHint);
        b->setIcon(form->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        // The buttons are kept out of the Tab order and are never auto-default, so Tab moves from
        // box to box and Enter does not press some other button. With enterSearches, Enter in a
        // box clicks that box's own button.
        b->setFocusPolicy(Qt::NoFocus);
        *buttons[i] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { platform::runGuarded([this, i] { search(i); }); });
        if (enterSearches)
            platform::onReturn(e, [b] { b->click(); });
    }

    pickBox = new QGroupBox(pickBoxCaption, form);
    pickBox->setObjectName(pickBoxName);
    // It opens over the window's own controls: an opaque box, not a see-through frame.
    pickBox->setAutoFillBackground(true);
    DBGridEh1 = new platform::DBGridEh(pickBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({platform::GridColumn(QStringLiteral("卡号")).sized(100),
                           platform::GridColumn(QStringLiteral("会员姓名")).sized(80),
                           platform::GridColumn(QStringLiteral("移动电话")).sized(100)});
    DBGridEh1->setFitColumns(true);
    BitBtn3 = new QPushButton(QStringLiteral("隐藏"), pickBox);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    auto *layout = new QVBoxLayout(pickBox);
    layout->addWidget(DBGridEh1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(BitBtn3);
    layout->addLayout(row);
    pickBox->hide();
    connect(BitBtn3, &QPushButton::clicked, pickBox, &QWidget::hide);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, platform::guarded(this, &MemberFinder::DBGridEh1DblClick));
}

void MemberFinder::placeRows(QGridLayout *grid, int firstRow, QStringList labels) const
{
    if (labels.isEmpty())
        labels = {QStringLiteral("会员姓名"), QStringLiteral("地  址"), QStringLiteral("固定电话"), QStringLiteral("移动电话")};
    QLineEdit *edits[] = {Edit2, Edit3, Edit4, Edit5};
    QPushButton *buttons[] = {BitBtn5, BitBtn6, BitBtn7, BitBtn8};
    for (int i = 0; i < 4; ++i) {
        // labels.value(i) gives an empty string past the list's end, so a shorter list leaves the
        // later rows without captions.
        grid->addWidget(new QLabel(labels.value(i)), firstRow + i, 0);
        grid->addWidget(edits[i], firstRow + i, 1);
        grid->addWidget(buttons[i], firstRow + i, 2);
    }
}

void MemberFinder::search(int row)
{
    QLineEdit *edits[] = {Edit2, Edit3, Edit4, Edit5};
    // The window's reset runs before the searched text is read and before the other boxes are
    // emptied.
    if (m_hooks.preSearchReset)
        m_hooks.preSearchReset();
    const QString text = edits[row]->text();
    // Only the searched box keeps its text, so the boxes show only what the search used.
    for (int i = 0; i < 4; ++i)
        if (i != row)
            edits[i]->clear();
    // The text goes in as a parameter; "%" and "_" typed into it act as wildcards.
    m_query->close();
    m_query->setSql(QStringLiteral("SELECT 卡号, 会员姓名, 移动电话 FROM 会员卡信息 WHERE %1 LIKE '%' || ? || '%'")
                        .arg(QString::fromUtf16(kFields[row])));
    m_query->addBindValue(text);
    m_query->open();
    DBGridEh1->setSource(m_query);
    pickBox->show();
    // raise() puts the pick box above the sibling controls it overlaps.
    pickBox->raise();
}

QString MemberFinder::currentCardNo() const
{
    // The grid may show another source or have no current row; either way an empty number is
    // returned.
    if (DBGridEh1->source() != m_query || DBGridEh1->currentRow() < 0)
        return {};
    return DBGridEh1->currentText(QStringLiteral("卡号"));
}

void MemberFinder::DBGridEh1DblClick()
{
    // A double click on an empty grid still calls pick, with an empty number.
    if (m_hooks.pick)
        m_hooks.pick(currentCardNo());
}
