#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// Parses the arguments of one command ("quillon-cli <command> FILE [options]") with the options
// already added to `parser`, and gives the one FILE. A mistake is printed with the usage line and
// gives false.
bool ParseCommandArguments(QCommandLineParser& parser, const QString& command, const QString& usage,
                           const QStringList& arguments, QString& file);
