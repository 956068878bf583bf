#pragma once
#include <QString>

namespace platform {

// Stands for the named mutex: only one copy of the program runs per program
// folder. The kernel releases the lock when the process dies.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this process now holds the lock named `name` in `folder`.
    bool tryLock(const QString &folder, const QString &name);

private:
    int m_fd = -1;
};

} // namespace platform
