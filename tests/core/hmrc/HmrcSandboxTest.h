#pragma once

// What the HMRC tests against the in-process sandbox share: a fresh store with one business, what
// reached HMRC's side, which windows were shown, and the names of the direct and relay runs.

#include "SandboxService.h"
#include "app/Global.h"
#include "records/ClientIO.h"
#include "support/ProgramState.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnvironment.h"
#include "support/TestSandbox.h"
#include "vendor/UnhandledError.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The program's state reset (so a plain command line: set the test's own afterwards), with one
// business with this VAT number in the store, selected.
inline void StartWithOneBusiness(const QString& vrn)
{
    ResetProgramState();
    TJSON_Client business;
    business.SearchRef = QStringLiteral("Test Business");
    business.Vrn = vrn;
    TestSession().Store().SetClientIndex(TestSession().Store().AddClient(business));
}

// The requests that reached HMRC's side (inside the relay in relay mode) whose target starts so.
inline std::vector<sandbox::TRecordedRequest> RequestsAtHmrc(const std::string& prefix)
{
    std::vector<sandbox::TRecordedRequest> found;
    for (const sandbox::TRecordedRequest& r : TestSandboxService().Requests()) {
        if (r.target.rfind(prefix, 0) == 0)
            found.push_back(r);
    }
    return found;
}

// The kinds of the prompts shown, in order.
inline QStringList PromptKinds(const TScriptedPrompts& prompts)
{
    QStringList kinds;
    for (const TPromptRequest& p : prompts.prompts)
        kinds << p.kind;
    return kinds;
}

// Suites run with the parameter false (direct to HMRC) and true (through the relay).
inline std::string RelayModeName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? std::string("Relay") : std::string("Direct");
}

// Makes the requests whose path matches answer so (inside the relay too), every time.
inline void AnswerAtHmrc(const std::string& pathRegex, int status, std::string body)
{
    sandbox::TSandboxOverride rule;
    rule.pathRegex = pathRegex;
    rule.status = status;
    rule.body = std::move(body);
    TestSandboxService().AddOverride(rule);
}

// The unhandled error windows shown, in order.
inline QList<TUnhandledError> ErrorWindowsShown(const TScriptedPrompts& prompts)
{
    QList<TUnhandledError> windows;
    for (const TPromptRequest& p : prompts.prompts) {
        if (p.kind == QLatin1String("unhandledError"))
            windows.append(UnhandledErrorFromRequest(p));
    }
    return windows;
}

// A suite run direct to HMRC (parameter false) and through the relay (true) against the test
// sandbox; the command line is plain again after each test.
class THmrcModesTest : public ::testing::TestWithParam<bool>
{
protected:
    static void TearDownTestSuite() { TestSession().SetCommandLine({}); }
    void TearDown() override { TestSession().SetCommandLine({}); }

    // The command line of the run's mode, with the sandbox switch or without.
    static void SetModes(bool sandboxMode)
    {
        QStringList arguments;
        if (GetParam())
            arguments << QStringLiteral("-ss");
        if (sandboxMode)
            arguments << QStringLiteral("/SANDBOX");
        TestSession().SetCommandLine(arguments);
    }
};
