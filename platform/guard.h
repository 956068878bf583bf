#pragma once
#include <functional>

class QString;

namespace platform {

// The application's title: the caption of the default error message.
QString applicationTitle();

// Runs a handler; an error that escapes it is shown as the program's default
// error message, so no exception crosses Qt's event loop.
void runGuarded(const std::function<void()> &fn);

// A slot for connect(): calls obj->method() inside runGuarded.
template <class T>
auto guarded(T *obj, void (T::*method)())
{
    return [obj, method] { runGuarded([obj, method] { (obj->*method)(); }); };
}

} // namespace platform
