/*
 * Helps assistive technology and the keyboard reach controls. One function copies a group box's
 * trimmed title into a control's accessible name. The other installs TKeyActivation, an event
 * filter owned by the control, which turns Return, Enter and Space into the given action.
 */
#include "gui/app/AccessibleNames.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>

namespace {

class TKeyActivation : public QObject
{
public:
    TKeyActivation(QWidget* control, std::function<void()> action)
        : QObject(control), m_action(std::move(action))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return QObject::eventFilter(watched, event);
        if (static_cast<QWidget*>(watched)->isEnabled())
            m_action();
        // The key is swallowed even when the control is disabled, so it neither runs the action
        // nor reaches the control.
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void NameAfterGroup(QWidget* control, const QGroupBox* group)
{
    control->setAccessibleName(group->title().trimmed());
}

void ActivateOnKeys(QWidget* control, std::function<void()> action)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new TKeyActivation(control, std::move(action)));
}
