#pragma once

#include "figures/BoxFigures.h"

#include <QString>
#include <QStringList>

// The nine boxes as the tests compare them.
QStringList Ins(const TBoxFigures& figures);  // the text each box was given
QStringList Outs(const TBoxFigures& figures); // the text each box shows
// "E" for an error, "W" for a warning, "-" for none: the last finding of each box.
QString Marks(const TBoxFigures& figures);
