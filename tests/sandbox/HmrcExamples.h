#pragma once

#include "SandboxTestSupport.h"

#include <string>

// HMRC's example bodies (tests/fixtures/hmrc), and a comparison of a body with one of them.

// The example file parsed; a test failure and Null when it is missing or not JSON.
sandbox::TJson HmrcExample(const std::string& fileName);

// Fails the test at each difference: a member missing or extra, another kind, another string or
// number text (numbers compare as written). Object members compare by name, arrays by position.
void ExpectSameJson(const sandbox::TJson& actual, const sandbox::TJson& expected,
                    const std::string& where = "$");

// The answer has that status and the example's body.
void ExpectExample(const THttpResult& result, long status, const std::string& fileName);
