#pragma once
#include <QWidget>

// Base of the main window's child windows: a form placed at a fixed spot of
// the frame's client area, freed when closed.
class TChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TChildForm(QWidget *parent = nullptr);

    // Where the form places itself when created (client-area pixels).
    void placeAt(int top, int left) { m_top = top; m_left = left; }
    int placeTop() const { return m_top; }
    int placeLeft() const { return m_left; }

    // Closes the child window (and so frees it).
    void closeForm();
    // Called by the frame when this window becomes the active child.
    void notifyActivated();

protected:
    // Runs at the first show (OnShow).
    virtual void FormShow() {}
    // Runs each time the window becomes the active child (OnActivate).
    virtual void FormActivate() {}
    void showEvent(QShowEvent *event) override;

private:
    int m_top = 0;
    int m_left = 0;
    bool m_shown = false;
};
