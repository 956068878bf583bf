#pragma once
#include "frame/session.h"

#include <QString>
#include <vector>

// The 27 named rights: fixed number n (check box CheckBox<n>, xuhao offset),
// stored name, group in the operator dialogs, and the main-menu entry enabled.
struct OperatorRight {
    int n;
    QString name;
    QString group;
    QString menuEntry; // objectName of the main menu entry
};

const std::vector<OperatorRight> &operatorRights();

// The four entries that belong to no right and are enabled for "0001" only.
const QStringList &administratorEntries();

// Whether operator `operatorNo` holds the right named `name`: a 权限清单 row
// with that bianhao and quanxianming and a non-empty xuhao.
bool operatorHoldsRight(const QString &operatorNo, const QString &name);
