#pragma once
#include "frame/childform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The gift stock-in: one positive movement in 礼品 per save.
class Truku : public TChildForm {
    Q_OBJECT
public:
    explicit Truku(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // "入库日期"
    QComboBox *ComboBox1;       // "礼品名", its list filled on drop-down
    QComboBox *ComboBox2;       // "包装单位", likewise
    QLineEdit *Edit1;           // "入库数量"
    QPlainTextEdit *Memo1;      // "备注"
    QPushButton *BitBtn1;       // "保存(F2)"
    QPushButton *BitBtn3;       // "退出(ESC)"
    QPushButton *BitBtn2;       // "查询礼品库存（F3）"

    void ComboBox1DropDown();
    void ComboBox2DropDown();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void FormShow() override;

private:
    void clearEntries();
};
