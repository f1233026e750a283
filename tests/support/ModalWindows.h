#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

// Runs `step` on the next modal window of type T once it is up (for windows opened by exec()
// inside the action under test).
template <typename T> void OnModal(QObject* context, const std::function<void(T&)>& step)
{
    QTimer::singleShot(0, context, [context, step] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            step(*window);
            return;
        }
        OnModal<T>(context, step);
    });
}
