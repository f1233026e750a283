#pragma once

#include <QObject>
#include <functional>

class QWidget;

// A window's start-up once it is on screen: each show while the start-up is due posts
// WM_FORM_STARTUP to the window, so the window has painted when the message arrives; the start-up
// then runs if it is still due. It runs once, so a window shown twice before the message arrives
// starts up once. ADue, when given, must also hold for the start-up to be due.
class TDeferredStartup : public QObject
{
public:
    TDeferredStartup(QWidget* AWindow, std::function<void()> AStartup, std::function<bool()> ADue = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Due() const;

    QWidget* m_window;
    std::function<void()> m_startup;
    std::function<bool()> m_due;
    bool m_ran = false;
};
