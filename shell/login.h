#pragma once
#include "frame/session.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

// The login dialog. Its single instance lives to the end of the run and is
// the session every window reads the logged-in operator from.
class Tloginform : public QDialog, public frame::Session {
    Q_OBJECT
public:
    explicit Tloginform(QWidget *parent = nullptr);
    ~Tloginform() override;

    QString operatorNo() const override { return OperatorNo; }
    QString operatorName() const override { return OperatorName; }
    bool holdsRight(const QString &name) const override;

    QString OperatorNo;
    QString OperatorName;
    // The operator's stored password form at the login (a hash); the lock
    // screen checks against it. No typed password is kept.
    QString OperatorPasswordHash;

    QComboBox *cbusername;
    QLineEdit *Edit1;
    QLineEdit *edtpassword;
    QPushButton *button1;
    QPushButton *button2;

    void button1Click();
    void button2Click();
    static int wrongPasswordCount();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadOperators();
    void FormShow();
    void cbusernameChange();
    void cbusernameExit();
    QString operatorName(const QString &number) const;

    QStringList StoredPasswords;
    bool m_shown = false;
};

extern Tloginform *loginform;

