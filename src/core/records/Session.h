#pragma once

#include "ClientIO.h"
#include "VatRegistration.h"
#include "app/AppContext.h"

#include <QHash>

// One run of the program: its context (paths, data folder, settings file, configuration, command
// line) and its business store. The program makes one in main(); each test makes a fresh one.
// The GUI thread owns it; another thread takes a copy of the context and reads Store().Snapshot().
class TSession : public TAppContext
{
public:
    TSession() : FStore(*this) {}
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TClientIO& Store() { return FStore; }
    const TClientIO& Store() const { return FStore; }

    // The registration facts HMRC gave this run, by VAT number; never written to a file.
    QHash<QString, TVatRegistration>& Registrations() { return FRegistrations; }
    const QHash<QString, TVatRegistration>& Registrations() const { return FRegistrations; }

private:
    TClientIO FStore;
    QHash<QString, TVatRegistration> FRegistrations;
};
