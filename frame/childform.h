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

    // The title-bar buttons of the child window (close, minimise, maximise);
    // set in the constructor, applied when the frame takes the form.
    void setBorderIcons(Qt::WindowFlags buttons);

protected:
    // Runs at the first show (OnShow).
    virtual void FormShow() {}
    // Runs each time the window becomes the active child (OnActivate).
    virtual void FormActivate() {}
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_top = 0;
    int m_left = 0;
    bool m_shown = false;
    Qt::WindowFlags m_borderIcons;
    bool m_customBorder = false;
    void applyBorderIcons();
};
