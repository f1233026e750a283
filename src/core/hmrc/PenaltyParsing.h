#pragma once

#include "PenaltyRecords.h"
#include "records/VatRegistration.h"

#include "json/JsonValue.h"
#include <QString>
#include <optional>

// HMRC's bodies read into records. A member of the wrong type, or a required one missing, makes the
// whole body unreadable: none, and AError names the member ("lateSubmissionPenalty.details[1].
// penaltyStatus is missing"). Members this program does not know are passed over.

std::optional<TPenalties> ReadPenalties(const TJsonValue& ABody, QString& AError);
std::optional<TFinancialDetails> ReadFinancialDetails(const TJsonValue& ABody, QString& AError);
std::optional<TVatRegistration> ReadVatRegistration(const TJsonValue& ABody, QString& AError);
