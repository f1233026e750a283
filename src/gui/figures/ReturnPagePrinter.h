#pragma once

#include "figures/ReturnPageLayout.h"

class QPrinter;

// Prints the return on one A4 page: the page design, then the values over it, in Calibri 11 pt
// (Carlito where Calibri is missing) at their millimetre positions.
void PrintReturnPage(QPrinter& APrinter, const TViewedReturn& AReturn, const QString& AVrnLine);
