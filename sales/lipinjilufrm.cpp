/*
 * Configures the shared record search for the gift-use table 礼品使用记录 and adds its three buttons.
 * The Setup lambda fills the query, table, grid columns, searchable columns and export options
 * before the base constructor runs. The constructor then creates the buttons and hands them to
 * placeButtons. A key preview routes F2, F3 and Esc to them.
 */
#include "sales/lipinjilufrm.h"

#include "data/dm1frm.h"
#include "members/historylist.h"
#include "platform/guard.h"
#include "platform/keypreview.h"

#include <QKeyEvent>

// Setup is built by an immediately invoked lambda because the base constructor takes it by value
// in the initializer list.
Tlipinjilu::Tlipinjilu(QWidget *parent)
    : TRecordQuery(
          [] {
              using platform::GridColumn;
              Setup s;
              s.query = DM1->ADOQuery6;
              s.table = QStringLiteral("礼品使用记录");
              s.columns = {
                  GridColumn(QStringLiteral("单据号")).sized(90),
                  GridColumn(QStringLiteral("卡号")).sized(90),
                  GridColumn(QStringLiteral("会员姓名")).sized(70),
                  GridColumn(QStringLiteral("礼品名称")).sized(100),
                  GridColumn(QStringLiteral("单位")).sized(50).footerLabel(QStringLiteral("合计")),
                  GridColumn(QStringLiteral("数量")).sized(60).footerSum(),
                  GridColumn(QStringLiteral("日期")).sized(80).formatted(historyDateText),
                  GridColumn(QStringLiteral("经手人")).sized(70),
              };
              // Only these two columns can be chosen as the condition. searchRecords splices the
              // chosen name into the SQL.
              s.conditionColumns = {QStringLiteral("卡号"), QStringLiteral("会员姓名")};
              s.exportName = QStringLiteral("file1");
              s.exportCaption = QStringLiteral("提示");
              // Passes the query to the export, so the export has rows to work from.
              s.exportNeedsRows = true;
              s.left = 90;
              return s;
          }(),
          parent)
{
    setObjectName(QStringLiteral("lipinjilu"));
    setBorderIcons(Qt::WindowCloseButtonHint);
    // autoDefault is off, so no button becomes the one Return presses by default.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询(F2)"));
    BitBtn3 = button("BitBtn3", QStringLiteral("EXCEL(F3)"));
    BitBtn2 = button("BitBtn2", QStringLiteral("退出(ESC)"));
    // Order in the row: search, export, close.
    placeButtons(BitBtn1, BitBtn3, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, platform::guarded(this, &Tlipinjilu::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, platform::guarded(this, &Tlipinjilu::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, platform::guarded(this, &Tlipinjilu::BitBtn2Click));
    new platform::KeyPreview(this, [this](QKeyEvent *e) { return FormKeyDown(e); });
}

// Returning true consumes the key. Any other key, such as F4, returns false and reaches the
// focused widget.
bool Tlipinjilu::FormKeyDown(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2: BitBtn1->click(); return true;
    case Qt::Key_F3: BitBtn3->click(); return true;
    case Qt::Key_Escape: BitBtn2->click(); return true;
    default: return false;
    }
}
