#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The control named AName (its object name) under AWindow, as tests reach a window's private
// controls. A missing control, or one of another type, ends the test run naming it.
template <class T> T& Child(const QObject& AWindow, const QString& AName)
{
    T* child = AWindow.findChild<T*>(AName);
    if (!child)
        qFatal("%s has no %s named \"%s\"", qPrintable(AWindow.objectName()), T::staticMetaObject.className(),
               qPrintable(AName));
    return *child;
}
