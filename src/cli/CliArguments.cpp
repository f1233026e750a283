#include "CliArguments.h"

#include "CliOutput.h"

bool ParseCommandArguments(QCommandLineParser& parser, const QString& command, const QString& usage,
                           const QStringList& arguments, QString& file)
{
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the file to read"));
    // The parser expects the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("quillon-cli")} + arguments)) {
        PrintError(QStringLiteral("quillon-cli %1: %2").arg(command, parser.errorText()));
        PrintError(usage);
        return false;
    }
    if (parser.positionalArguments().size() != 1) {
        PrintError(usage);
        return false;
    }
    file = parser.positionalArguments().constFirst();
    return true;
}
