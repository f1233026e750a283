#pragma once

#include "records/Session.h"

#include <QDate>
#include <functional>

class TMainDataModule;

// The first day of the twelve months that end on ATo: a year back (the day clamped to the
// month's length) plus one day. 31/03/2024 gives 01/04/2023; 29/02/2024 gives 01/03/2023.
QDate VatYearFrom(const QDate& ATo);

enum class TVatDetailsResult {
    NoAuthority,    // no access token: the authority-required window was shown
    NoConnection,   // the connection check failed and said so
    Stopped,        // a retrieval failed and was reported
    GrantAuthority, // the user chose to grant authority in the window that told why the details
                    // could not be had: the caller starts the grant
    Completed,
};

// "Get": the selected business's obligations (open, then fulfilled) and, when AAll, its payments
// and liabilities, for the twelve months to AYearTo, into the data module. AYearTo is first moved
// back to the vendor's server date when it lies beyond it (AYearToChanged tells the window). The
// tokens are read afresh before each retrieval, as one may have refreshed them. Transport failures
// raise EQuillonError: before anything was emptied when the server date cannot be asked.
TVatDetailsResult GetVatDetails(TSession& ASession, TMainDataModule& AData, QDate& AYearTo, bool AAll,
                                const std::function<void(const QDate&)>& AYearToChanged);
