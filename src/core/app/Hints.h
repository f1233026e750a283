#pragma once

#include <QString>
#include <QStringList>

// The tooltip texts of every control, from the text resource "Hints": groups of KEY=Text lines
// under headings in capitals. Loaded once, on first use.
QString GetHint(const QString& key);

// The hint table's lines as loaded (for the table's own checks).
const QStringList& HintLines();

// Keys asked for that the table lacks, in the order first asked: a window would show no hint for
// them. The test programs fail when any was asked for.
QStringList MissingHintKeys();
void ClearMissingHintKeys();
