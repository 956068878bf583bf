#pragma once
#include "platform/dbgrideh.h"
#include "frame/childform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

class QAbstractButton;
class QGroupBox;
class QBoxLayout;
namespace data {
class SharedQuery;
}
namespace platform {
class FileDialog;
}

// Selects every column of `table` into `q` and opens it: the rows whose
// `column` equals `value` exactly (an empty value: an empty or null column)
// unless `anyValue`, and whose 日期 lies between both days unless `anyDay`.
// `column` must come from the window's fixed list.
void searchRecords(data::SharedQuery *q, const QString &table, const QString &column, const QString &value,
                   bool anyValue, bool anyDay, const QDate &from, const QDate &to);

// The two condition frames of the record windows and the points journal: a
// day range with its "all days" box, and one column = value with its "all"
// box. The controls carry their designer names.
struct SearchConditions {
    QGroupBox *dates;
    QDateEdit *DateTimePicker1;
    QDateEdit *DateTimePicker2;
    QCheckBox *CheckBox1;
    QGroupBox *other;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QCheckBox *CheckBox2;
};
SearchConditions makeSearchConditions(QWidget *form, const QString &allDays, const QString &allOther,
                                      int columnBoxWidth);

// The record windows that search one history table by a date range and one
// column condition (sales records, stored-value swipes, gift use). Showing
// the window closes its query, so it starts empty.
class TRecordQuery : public TChildForm {
    Q_OBJECT
public:
    QDateEdit *DateTimePicker1; // first day
    QDateEdit *DateTimePicker2; // last day
    QComboBox *ComboBox1;       // column of the condition
    QLineEdit *Edit1;           // value of the condition
    QCheckBox *CheckBox1;       // "查询全部日期"
    QCheckBox *CheckBox2;       // "查询全部其他条件"
    QLabel *Label4 = nullptr;   // instruction, where the window has one
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;

protected:
    struct Setup {
        data::SharedQuery *query;
        QString table;
        QList<platform::GridColumn> columns;
        bool fitColumns = true;
        QStringList conditionColumns;
        QString instruction; // Label4; none when empty
        QString exportName;
        QString exportCaption;
        bool exportNeedsRows = false; // the export does nothing at the query's end
        int left = 0;
    };
    explicit TRecordQuery(Setup setup, QWidget *parent);

    // Lays the three buttons beside the conditions (called by the subclass).
    void placeButtons(QAbstractButton *search, QAbstractButton *exportButton, QAbstractButton *closeButton);

    void search();
    void exportRows();

    void FormShow() override;

private:
    Setup m_setup;
    QBoxLayout *m_buttons;
};
