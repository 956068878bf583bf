#pragma once
#include <QString>

// The administrator's operator number: every right, and the entries no right
// grants.
inline const QString kAdministratorNo = QStringLiteral("0001");

namespace frame {

// Who is logged in, as the windows see it. The login dialog implements it;
// a window never reaches for the login itself.
class Session {
public:
    virtual QString operatorNo() const = 0;
    virtual QString operatorName() const = 0;
    // Whether the operator holds the stored right named `name`.
    virtual bool holdsRight(const QString &name) const = 0;

protected:
    ~Session() = default;
};

// The session of this run: null until a login dialog exists.
Session *session();
void setSession(Session *current);

// The logged-in operator's number and name; null texts with nobody logged in.
QString operatorNo();
QString operatorName();
// Logged in as the administrator "0001".
bool isAdministrator();
// The administrator, or an operator holding the right named `right`.
bool mayUse(const QString &right);

} // namespace frame
