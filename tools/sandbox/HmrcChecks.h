#pragma once

#include "Decimal.h"
#include "SandboxHttp.h"

#include <QDate>
#include <string>
#include <vector>

namespace sandbox {

// Checks and error forms shared by HMRC's routes: the VAT number, a return's period key and nine
// boxes (the returns endpoint and HMRC Assist check them alike).

extern const char* const kReturnBoxes[9];

// A return's due date: one calendar month and seven days after its period (30 June: 7 August).
QDate DueDate(const QDate& end);

bool ValidVrn(const std::string& vrn);
bool ValidPeriodKey(const std::string& key);

TJson ErrorItem(const std::string& code, const std::string& message, const std::string& path = {});
// 400 RULE_INCORRECT_GOV_TEST_SCENARIO, for a scenario a VAT route does not know.
TSandboxReply UnknownScenario();
// {"code":outer,"message":…,"errors":[…]}
TSandboxReply Wrapped(int status, const std::string& outer, const std::string& outerMessage,
                      const std::vector<TJson>& errors);

// An error item for each member that is missing, of the wrong type or out of range: the period
// key, then the boxes in order. `values` holds the boxes that are numbers.
void CheckReturnMembers(const TJson& body, std::vector<TJson>& errors, TDecimal (&values)[9]);
// VAT_NET_VALUE and VAT_TOTAL_VALUE for well-formed boxes; the services word the second differently.
void CheckReturnSums(const TDecimal (&values)[9], const std::string& totalMessage,
                     std::vector<TJson>& errors);

} // namespace sandbox
