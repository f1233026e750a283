#pragma once

#include "SandboxService.h"

#include <string>

namespace sandbox {

// The data folder a new practice home starts with (quillon-sandbox --seed-practice): the test
// organisation first and selected, without authority, as a person starts; then one business in
// each of the five states of "Many test businesses", with authority already granted, so that the
// overview can refresh them without five sign-ins.
inline constexpr int kPracticeBusinesses = 5;
inline constexpr const char* kPracticeOrganisationName = "Sandbox Test Organisation";

// Writes <folder>/Quillon/Clients.dat, with the lines the program itself writes, and App.ini; false
// with the reason when <folder>/Quillon exists already or cannot be written.
bool SeedPracticeData(TSandboxService& service, const TSandboxService::TTestUser& organisation,
                      const std::string& folder, std::string* error);

} // namespace sandbox
