#pragma once
#include <QDialog>
#include <QFrame>
#include <QLabel>

// The about box: a click anywhere in it closes it.
class Tguanyu : public QDialog {
    Q_OBJECT
public:
    explicit Tguanyu(QWidget *parent = nullptr);

    QLabel *Image1; // the product picture
    QFrame *Bevel1;
    QLabel *Label1; // product title
    QLabel *Label2; // version

    void FormClick();
    void Label1Click();
    void Label2Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The product picture of the about box, drawn by the program itself.
QPixmap productPicture(int size);
