#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// The lock screen. Once locked, only "唤醒" with the login password closes it.
class Tguaqi : public QDialog {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget *parent = nullptr);

    QLabel *Caption; // the caption, drawn by the dialog: it has no window frame
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;

    bool isLocked() const { return m_locked; }
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormShow();
    void hideWindowsBehind();
    void showWindowsBehind();
    QList<QPointer<QWidget>> m_hidden;
    bool m_locked = false;
    bool m_unlocking = false;
};
