#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

// The card-password prompt. Emptied each time it is shown, so a prompt left
// without "确定" gives the empty password.
class Tmima : public QDialog {
    Q_OBJECT
public:
    explicit Tmima(QWidget *parent = nullptr);

    QLineEdit *Edit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // The password typed at the last confirmed prompt.
    const QString &EnteredPassword() const { return m_enteredPassword; }

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_enteredPassword;
};

extern Tmima *mima;

// Shows `mima` modally and gives what it was confirmed with: the empty text
// when it was left without "确定".
QString askCardPassword();
