#include "ProgramState.h"

#include "SandboxService.h"
#include "TestEnvironment.h"
#include "TestSandbox.h"
#include "app/Global.h"
#include "records/ClientIO.h"

QString ResetProgramState()
{
    const QString folder = FreshDataFolder();
    SetCommandLine({});
    UseTestSandbox();
    TestSandboxService().ClearOverrides();
    TestSandboxService().ClearRequests();
    ClientIO.LoadData();
    return folder;
}
