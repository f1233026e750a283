#pragma once

#include "ClientIO.h"
#include "app/AppContext.h"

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

private:
    TClientIO FStore;
};
