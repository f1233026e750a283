#include "app/FormatSettings.h"
#include "app/Global.h"
#include "app/Messages.h"
#include "app/PromptLog.h"
#include "app/StartupTrace.h"
#include "app/VersionOption.h"
#include "gui/app/GuiPrompts.h"
#include "gui/app/QtDisplayFacts.h"
#include "gui/app/SignalCloser.h"
#include "gui/app/VisualStyle.h"
#include "gui/app/WaitingTransfer.h"
#include "gui/ui/MainForm.h"
#include "gui/ui/ProgramWindows.h"
#include "platform/SingleInstance.h"
#include "records/Session.h"
#include "ui/MainDataModule.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    TraceStartup(QStringLiteral("main"));
    // Before QApplication: `quillon --version` needs no display.
    if (PrintVersionWhenAsked(argc, argv))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setOrganizationName(QStringLiteral("Brindle Software"));
    // Everything this run keeps: paths, settings file, configuration, command line and business store.
    TSession session;
    session.SetCommandLine(QApplication::arguments().mid(1));
    ApplyFormatSettings();
    // Requests run off this thread, so the windows keep painting while one waits for its answer.
    TWindowTransferWaiter transfers;
    SetTransferWaiter(&transfers);

    // With QUILLON_PROMPT_LOG set, prompts are logged and answered with their default button.
    TGuiPrompts windows;
    RegisterProgramWindows(windows, session);
    std::unique_ptr<TPromptLog> log;
    const QString logPath = qEnvironmentVariable("QUILLON_PROMPT_LOG");
    if (!logPath.isEmpty())
        log = std::make_unique<TPromptLog>(logPath);
    SetPromptHandler(log ? static_cast<TPromptHandler*>(log.get()) : &windows);

    // Tests that start the program side by side give each copy a guard folder of its own.
    TSingleInstance guard(InstanceGuardName,
                          qEnvironmentVariable("QUILLON_INSTANCE_FOLDER", TSingleInstance::MachineFolder()));
    switch (guard.acquire()) {
    case TSingleInstance::Result::Acquired:
        break;
    case TSingleInstance::Result::AlreadyRunning:
        ShowMessageBox(QStringLiteral("Quillon is already running."), TMsgKind::Information, TMsgButtons::Ok,
                       TModalResult::Ok);
        return 0;
    case TSingleInstance::Result::Failed:
        ShowMessageBox(guard.errorText(), TMsgKind::Error, TMsgButtons::Ok, TModalResult::Ok);
        return 1;
    }

    ApplyVisualStyle();
    TQtDisplayFacts displayFacts;
    SetDisplayFacts(&displayFacts);
    TMainDataModule dataModule;
    TMainForm mainForm(session, &dataModule);
    displayFacts.setMainWindow(&mainForm);
    TSignalCloser closer(&mainForm);
    mainForm.show();
    const int result = QApplication::exec();
    SetDisplayFacts(nullptr);
    SetPromptHandler(nullptr);
    SetTransferWaiter(nullptr);
    return result;
}
