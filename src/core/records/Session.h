#pragma once

#include "ClientIO.h"
#include "VatRegistration.h"
#include "app/AppContext.h"
#include "net/RequestLimiter.h"
#include "platform/DisplayFacts.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <memory>

// One run of the program: its context (paths, data folder, settings file, configuration, command
// line) and its business store. The program makes one in main(); each test makes a fresh one.
// The GUI thread owns it; another thread takes a copy of the context and reads Store().Snapshot().
class TSession : public TAppContext
{
public:
    TSession() : FStore(*this), FLimiter(std::make_shared<TRequestLimiter>()) {}
    // A session for requests on another thread: a copy of a context, sharing the limiter of the
    // session it works for. Its own store stays empty.
    TSession(const TAppContext& AContext, std::shared_ptr<TRequestLimiter> ALimiter)
        : TAppContext(AContext), FStore(*this), FLimiter(std::move(ALimiter))
    {}
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TClientIO& Store() { return FStore; }
    const TClientIO& Store() const { return FStore; }

    // The registration facts HMRC gave this run, by VAT number; never written to a file.
    QHash<QString, TVatRegistration>& Registrations() { return FRegistrations; }
    const QHash<QString, TVatRegistration>& Registrations() const { return FRegistrations; }

    // The one limiter every HMRC request of the program passes, whichever thread sends it.
    TRequestLimiter& Limiter() const { return *FLimiter; }
    const std::shared_ptr<TRequestLimiter>& SharedLimiter() const { return FLimiter; }

    // Monitors and main window as they were when work on another thread began; nullptr on the
    // windows' own thread, which asks the toolkit.
    const std::shared_ptr<const TDisplayFacts>& Display() const { return FDisplay; }
    void SetDisplay(std::shared_ptr<const TDisplayFacts> ADisplay) { FDisplay = std::move(ADisplay); }

    // Set while work on another thread may be cancelled: a request waiting for the limiter then
    // gives up.
    const std::atomic<bool>* CancelFlag() const { return FCancel; }
    void SetCancelFlag(const std::atomic<bool>* AFlag) { FCancel = AFlag; }

    // Where a token refresh puts the new tokens; unset, they are stored for the selected business.
    std::function<void(const QString& AAccessToken, const QString& ARefreshToken)> TokenKeeper;

private:
    TClientIO FStore;
    QHash<QString, TVatRegistration> FRegistrations;
    std::shared_ptr<TRequestLimiter> FLimiter;
    std::shared_ptr<const TDisplayFacts> FDisplay;
    const std::atomic<bool>* FCancel = nullptr;
};
