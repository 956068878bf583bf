#pragma once
#include "frame/childform.h"

#include <QMdiSubWindow>
#include <QString>
#include <memory>
#include <utility>

namespace frame {

// Find-or-open of child windows, as the windows see the frame. The main window
// implements it and is the one place that knows every window; a window opens
// another through it.
class Workspace {
public:
    // Looks for an open child with exactly this caption, in the order the
    // children were created; brings it back and reports true.
    virtual bool FindChild(const QString &caption) = 0;
    virtual QMdiSubWindow *findChildWindow(const QString &caption) const = 0;
    // Shows a new child window in the frame (the frame owns it).
    virtual void addChildForm(TChildForm *form) = 0;

    // Opens a child window of class T with this caption, or brings forward the
    // one that has it.
    template <class T, class... Args>
    T *openChild(const QString &caption, Args &&...args)
    {
        if (FindChild(caption))
            return qobject_cast<T *>(findChildWindow(caption)->widget());
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->setWindowTitle(caption);
        T *raw = form.get();
        addChildForm(form.release());
        return raw;
    }

protected:
    ~Workspace() = default;
};

// The frame of this run: null until the main window exists.
Workspace *workspace();
void setWorkspace(Workspace *current);

} // namespace frame
