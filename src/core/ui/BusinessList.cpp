#include "BusinessList.h"

#include "app/Messages.h"
#include "app/Settings.h"
#include "hmrc/Retrieval.h"
#include "records/ClientText.h"
#include "vendor/WWWQuillon.h"

#include <algorithm>

QList<TClientListItem> SortedClientList()
{
    QList<TClientListItem> items = ClientIO.ListClients();
    std::stable_sort(items.begin(), items.end(), [](const TClientListItem& a, const TClientListItem& b) {
        return a.SearchRef.compare(b.SearchRef, Qt::CaseInsensitive) < 0;
    });
    return items;
}

QString ClientInfoText(const TJSON_Client* AClient)
{
    return AClient ? ClientVrnLine(*AClient) : QString();
}

void DeleteCurrentClient()
{
    TJSON_Client* client = ClientIO.Client();
    if (!client)
        return;
    client->Deleted = true;
    ClientIO.WriteBackClient();
}

TSubmitCheck CheckSubmitAllowed(const QString& AEnd, QObject* ACentreOn)
{
    const QDate serverDate = GetServerDate();
    // A period can be filed from the day after it ends.
    if (!(ApiDateToDate(AEnd) < serverDate)) {
        ShowMessageBox(QStringLiteral("The period for the selected open obligation has not yet ended."),
                       TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ACentreOn,
                       QStringLiteral(" Period Not Ended"));
        return TSubmitCheck::PeriodNotEnded;
    }
    if (ReadSetting(TSettingKey::Email).isEmpty() || ReadSetting(TSettingKey::Password).isEmpty()) {
        ShowMessageBox(QStringLiteral("A Brindle Software account has not been specified."),
                       TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ACentreOn,
                       QStringLiteral(" Account Not Specified"));
        return TSubmitCheck::AccountNotSpecified;
    }
    return TSubmitCheck::Allowed;
}
