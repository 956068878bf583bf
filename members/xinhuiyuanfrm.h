#pragma once
#include "frame/childform.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace platform {
class DBGridEh;
class FileDialog;
} // namespace platform

// The member hub: every member in one grid with a live filter, and the way
// to adding, editing, deleting, importing, exporting and the member windows.
class Txinhuiyuan : public TChildForm {
    Q_OBJECT
public:
    explicit Txinhuiyuan(QWidget *parent = nullptr);

    QGroupBox *GroupBox5;     // 快速筛选
    QComboBox *ComboBox1;     // the column filtered on
    QLineEdit *Edit1;         // the text it contains
    QToolButton *SpeedButton1; // 新增会员
    QToolButton *SpeedButton2; // 修改会员
    QToolButton *SpeedButton3; // 删除会员
    QToolButton *SpeedButton4; // 会员充值
    QToolButton *RzMenuToolbarButton1; // 其他操作↓
    QToolButton *SpeedButton5; // 批量导入会员
    QToolButton *SpeedButton7; // 会员导出
    QToolButton *SpeedButton8; // 退出
    QMenu *PopupMenu1;
    QAction *N11, *N1, *N3, *N2, *N7;
    QGroupBox *GroupBox4;
    platform::DBGridEh *DBGridEh1;
    platform::FileDialog *SaveDialog1;
    // The filter waits for a pause in the typing: one statement per pause,
    // not one per key.
    QTimer *FilterTimer;
    static constexpr int kFilterPauseMs = 250;

    void Edit1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void N11Click();
    void N1Click();
    void N3Click();
    void N2Click();
    void N7Click();

protected:
    void FormShow() override;
};
