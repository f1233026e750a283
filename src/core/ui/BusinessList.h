#pragma once

#include "records/ClientIO.h"
#include "records/Session.h"

#include <QDate>
#include <QList>
#include <QString>

// The main window's business list and the business line under it.

// Businesses that are not deleted, sorted by name ignoring case (equal names in file order); each
// remembers its position in the store.
QList<TClientListItem> SortedClientList(TSession& ASession);

// "VAT Registration Number: <vrn>", with " | Agent Name: <agent>" when the business has an agent;
// empty without a business.
QString ClientInfoText(const TJSON_Client* AClient);
// The line under the list: ClientInfoText of the current business, then, once the authority in use
// lapses within 30 days of AToday (18 months after its grant), " | Authority lapses on dd/MM/yyyy"
// (" | Authority lapsed on …" after the day).
QString BusinessLineText(TSession& ASession, const QDate& AToday);

// Marks the current business deleted and saves Clients.dat; the line stays in the file. A failed
// save raises EQuillonError with the record marked deleted in memory only.
void DeleteCurrentClient(TSession& ASession);

enum class TSubmitCheck {
    Allowed,
    PeriodNotEnded,     // the period has not ended yet
    AccountNotSpecified // no vendor account: the account window comes after the box
};

// The main window's checks before the submit window: the obligation's period (its "end", an HMRC
// date) must have ended before the vendor's server date, and a vendor account must be set.
// Transport failures of the server-date request raise EQuillonError.
TSubmitCheck CheckSubmitAllowed(TSession& ASession, const QString& AEnd);

// The box that tells why the submit window does not open (" Period Not Ended", " Account Not
// Specified"), centred on ACentreOn; nothing for Allowed.
void ShowSubmitRefused(TSubmitCheck ACheck, QObject* ACentreOn);
