#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace platform {
class ColorDialog;
class FileDialog;
} // namespace platform

// The interface style: background picture, the two text colours and the
// scrolling status text, all seen at the next start.
class Tbeijing : public QDialog {
    Q_OBJECT
public:
    explicit Tbeijing(QWidget *parent = nullptr);

    QLineEdit *Edit1; // 背景图片
    QLineEdit *Edit2; // toolbar text colour
    QLineEdit *Edit3; // colour of the two large labels
    QLineEdit *Edit4; // 滚动字幕
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    QPushButton *BitBtn1; // 确定
    QPushButton *BitBtn2; // 退出
    platform::FileDialog *OpenDialog2;
    platform::ColorDialog *ColorDialog1;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool m_shown = false;
};
