#include "ClientText.h"

#include "JsonClient.h"
#include "text/CommaText.h"

#include <QStringList>

QString ClientVrnLine(const TJSON_Client& AClient)
{
    QString text = QStringLiteral("VAT Registration Number: %1").arg(AClient.Vrn);
    if (!AClient.AgentRef.isEmpty())
        text = QStringLiteral("%1 | Agent Name: %2").arg(text, AClient.AgentRef);
    return text;
}

QString ClientHeading(const TJSON_Client& AClient)
{
    QStringList lines;
    for (const QString& line : FromCommaText(AClient.Address)) {
        // A business made with "Create" has an empty line before its sign-in details.
        if (!line.trimmed().isEmpty() && !line.contains(QLatin1String("Password: ")) &&
            !line.contains(QLatin1String("UserId: ")))
            lines << line;
    }
    QString address = lines.join(QStringLiteral(", "));
    if (address.isEmpty())
        return AClient.SearchRef;
    if (address.section(QLatin1Char(','), 0, 0)
            .trimmed()
            .compare(AClient.SearchRef.trimmed(), Qt::CaseInsensitive) == 0)
        return address;
    return QStringLiteral("%1 | %2").arg(AClient.SearchRef, address);
}
