#pragma once

#include "SandboxService.h"
#include "support/TestSandbox.h"

#include <QStringList>

// The VAT number lookups that reached the sandbox's HMRC, in order, as "target" or
// "target/requester".
inline QStringList VatNumberLookups()
{
    const QString prefix = QStringLiteral("/organisations/vat/check-vat-number/lookup/");
    QStringList found;
    for (const sandbox::TRecordedRequest& request : TestSandboxService().Requests()) {
        const QString target = QString::fromStdString(request.target);
        if (target.startsWith(prefix))
            found << target.mid(prefix.size());
    }
    return found;
}
