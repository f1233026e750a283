#pragma once

#include <QString>
#include <string>

namespace sandbox {
class TSandboxServer;
class TSandboxService;
} // namespace sandbox

// The offline sandbox of the test process, started on first use on 127.0.0.1 (in a folder of the
// test root) and stopped at exit. Tests that change its answers clear them in their set-up.
sandbox::TSandboxServer& TestSandbox();
sandbox::TSandboxService& TestSandboxService();

// The configuration file that points the program (or a program started by the test) at it.
QString TestSandboxConfig();

// Makes the program read its configuration from `path` (QUILLON_CONFIG), afresh.
void UseConfig(const QString& path);
// The same for the test sandbox's configuration.
void UseTestSandbox();

// A new business named `name` in the store (loaded afresh), with a VAT number no other test has
// used and tokens the test sandbox issued for it; it is left selected. Gives its VAT number.
std::string AddAuthorisedBusiness(const QString& name);

// The test sandbox's vendor account as the program's stored account.
void UseSandboxAccount();
