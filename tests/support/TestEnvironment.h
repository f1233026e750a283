#pragma once

#include "records/Session.h"

#include <QString>

// Gives the test process folders of its own before anything reads them: XDG_DATA_HOME,
// XDG_CONFIG_HOME, TMPDIR and an empty QUILLON_CONFIG, all under one temporary folder that is
// removed at exit. Call before the application object is made.
void SetUpTestEnvironment();

// The temporary folder of the process.
QString TestRoot();

// Fills the test process's configuration file with `text` and reads it afresh; empties it again
// when it goes, however the test ends.
class TTestConfig
{
public:
    explicit TTestConfig(const QByteArray& text);
    ~TTestConfig();
    TTestConfig(const TTestConfig&) = delete;
    TTestConfig& operator=(const TTestConfig&) = delete;
};

// Points the shared data folder at a new empty folder and makes a fresh session whose paths are
// resolved there (its data folder is the default one, which exists afterwards), with the test
// process's configuration file and the previous session's command line; gives that folder.
QString FreshDataFolder();

// The session of the test running now, as FreshDataFolder() made it last.
TSession& TestSession();

// The test program's exit code once its tests ran: a failure too when the code asked for a hint
// that the hint table lacks (the keys are printed).
int TestExitCode(int testsResult);

// Files that are not plain figures files, made in `folder` for the import's refusals: FIFOs
// "pipe.csv" and "pipe.xlsx", "zero.csv" linked to /dev/zero, a folder "folder.csv" and a sparse
// 600 MB "huge.csv". False when one could not be made.
bool MakeHostileFiles(const QString& folder);
