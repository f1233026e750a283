#include "ProgramState.h"

#include "SandboxService.h"
#include "TestEnvironment.h"
#include "TestSandbox.h"
#include "records/Session.h"

QString ResetProgramState()
{
    const QString folder = FreshDataFolder();
    TestSession().SetCommandLine({});
    UseTestSandbox();
    TestSandboxService().ClearOverrides();
    TestSandboxService().ClearRequests();
    TestSession().Store().LoadData();
    return folder;
}
