#pragma once
#include <QDialog>

class QTextBrowser;

// The program's own guide (help.html in the program folder), shown when no
// help.chm is there. One window for the run: "系统帮助" brings it forward.
class THelp : public QDialog {
    Q_OBJECT
public:
    explicit THelp(QWidget *parent = nullptr);
    QTextBrowser *Browser;
    // Loads the guide; false when the program folder has none.
    bool load();
};

// "系统帮助": help.chm when the shop has one, otherwise our guide; without
// either, a message says so.
void showProgramHelp(QWidget *parent);
