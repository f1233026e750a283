#pragma once

#include "base/Error.h"

#include <QString>
#include <exception>

// The general error display of window events: the error's text in an error box. Errors that the
// operations do not handle themselves (transport failures, unreadable files) end here, so a window
// event never lets one escape into the event loop.
void ShowErrorText(const QString& text);

// Runs a window event's action; gives false after showing an error the action raised.
template <typename Action> bool RunEvent(Action&& action)
{
    try {
        action();
        return true;
    } catch (const EQuillonError& error) {
        ShowErrorText(error.message());
    } catch (const std::exception& error) {
        ShowErrorText(QString::fromUtf8(error.what()));
    }
    return false;
}
