#pragma once

#include "records/Session.h"

#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

// The " Business " group heading the submit and view windows: the current business's name and
// address, its VAT number line and the period of the obligation.
struct TBusinessHeading
{
    QGroupBox* group = nullptr;
    QLabel* client = nullptr;
    QLabel* vrn = nullptr;
    QLabel* periodFrom = nullptr;
    QLabel* periodTo = nullptr;
    QLabel* registration = nullptr; // HMRC's registration facts under the period, when asked for
};

// Builds the group in `parent` and fills it; the period dates are "yyyy-mm-dd". AWithRegistration:
// the registration facts learnt this run follow on a line of their own, when there are any.
TBusinessHeading BuildBusinessHeading(TSession& ASession, QWidget* parent, const QString& AStart,
                                      const QString& AEnd, bool AWithRegistration = false);
