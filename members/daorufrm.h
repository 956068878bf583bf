#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace platform {
class FileDialog;
}

// The member import from one worksheet of an Excel 97-2003 file, created
// once at start-up and shown by the member hub.
class Tdaoru : public QDialog {
    Q_OBJECT
public:
    explicit Tdaoru(QWidget *parent = nullptr);

    QGroupBox *GroupBox1; // 说明
    QLabel *Label1;       // the three lines of the note
    QGroupBox *GroupBox2; // 选择EXCEL文件
    QLineEdit *Edit2;     // 文件路径
    QToolButton *SpeedButton1; // ...
    QLineEdit *Edit1;     // 工作表名称
    QPushButton *BitBtn1; // 开始导入
    QPushButton *BitBtn2; // 退出
    platform::FileDialog *OpenDialog1;

    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
};

extern Tdaoru *daoru;
