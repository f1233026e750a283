/*
 * Builds what the main window shows around its business list: the businesses sorted by name
 * ignoring case, the line under the list with a warning as the authority nears its lapse, deletion
 * of the current business, and the checks before the submit window. CheckSubmitAllowed gives the
 * reason and ShowSubmitRefused turns it into a box. Callers run them in that order and open the
 * submit window only on Allowed.
 */
#include "BusinessList.h"

#include "VendorRequests.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "hmrc/Retrieval.h"
#include "records/ClientText.h"

#include <algorithm>
#include <vector>

namespace {

// The name as compared ignoring case. Most names are plain ASCII, where folding is lowering
// A-Z, done here directly: Qt's full folding costs a table lookup per character.
QString FoldedName(const QString& name)
{
    QString folded = name;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        // Any character at 0x80 or above sends the whole name through Qt's full folding, and the
        // partly lowered copy is dropped. E.g. "ACME" gives "acme", while a name holding "É" is
        // folded by toCaseFolded.
        if (u >= 0x80)
            return name.toCaseFolded();
        if (u >= u'A' && u <= u'Z')
            c = QChar(static_cast<char16_t>(u + (u'a' - u'A')));
    }
    return folded;
}

} // namespace

QList<TClientListItem> SortedClientList(TSession& ASession)
{
    const QList<TClientListItem> items = ASession.Store().ListClients();
    // Folded once per name rather than at every comparison: a store may hold 10,000 businesses.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.emplace_back(FoldedName(items.at(i).SearchRef), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TClientListItem> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys)
        sorted.append(items.at(key.second));
    return sorted;
}

QString ClientInfoText(const TJSON_Client* AClient)
{
    return AClient ? ClientVrnLine(*AClient) : QString();
}

QString BusinessLineText(TSession& ASession, const QDate& AToday)
{
    const TJSON_Client* client = ASession.Store().Client();
    QString text = ClientInfoText(client);
    // Without a business the date is invalid, so the line is just the empty info text.
    const QDate granted = client ? ASession.Store().AuthorityGranted() : QDate();
    if (!granted.isValid())
        return text;
    // HMRC's authority lasts 18 months; then only a new grant serves.
    const QDate lapses = granted.addMonths(18);
    // The warning shows once 30 days or fewer remain: 31 days left gives the plain line, 30 adds
    // the warning. After the lapse daysTo is negative, so the warning stays.
    if (AToday.daysTo(lapses) > 30)
        return text;
    // On the lapse day itself lapses > AToday is false, so the "lapsed" wording is used.
    return text + (lapses > AToday ? QStringLiteral(" | Authority lapses on %1")
                                   : QStringLiteral(" | Authority lapsed on %1"))
                      .arg(lapses.toString(QStringLiteral("dd/MM/yyyy")));
}

void DeleteCurrentClient(TSession& ASession)
{
    TJSON_Client* client = ASession.Store().Client();
    // With no current business there is nothing to mark or save.
    if (!client)
        return;
    client->Deleted = true;
    ASession.Store().WriteBackClient();
}

TSubmitCheck CheckSubmitAllowed(TSession& ASession, const QString& AEnd)
{
    const QDate serverDate = ServerDateOrToday(ASession);
    // A period can be filed from the day after it ends.
    if (!(ApiDateToDate(AEnd) < serverDate))
        return TSubmitCheck::PeriodNotEnded;
    // An empty email or an empty password alone counts as no account.
    if (ASession.Settings().ReadSetting(TSettingKey::Email).isEmpty() ||
        ASession.Settings().ReadSetting(TSettingKey::Password).isEmpty())
        return TSubmitCheck::AccountNotSpecified;
    return TSubmitCheck::Allowed;
}

void ShowSubmitRefused(TSubmitCheck ACheck, QObject* ACentreOn)
{
    switch (ACheck) {
    // Allowed shows no box.
    case TSubmitCheck::Allowed:
        return;
    case TSubmitCheck::PeriodNotEnded:
        ShowMessageBox(QStringLiteral("The period for the selected open obligation has not yet ended."),
                       TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ACentreOn,
                       QStringLiteral(" Period Not Ended"));
        return;
    case TSubmitCheck::AccountNotSpecified:
        ShowMessageBox(QStringLiteral("A Brindle Software account has not been specified."),
                       TMsgKind::Information, TMsgButtons::Ok, TModalResult::Ok, ACentreOn,
                       QStringLiteral(" Account Not Specified"));
        return;
    }
}
