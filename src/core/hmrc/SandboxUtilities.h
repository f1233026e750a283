#pragma once

#include "FraudPrevention.h"
#include "records/Session.h"

#include <QString>

struct TRESTRequestParameter;

// Two utilities only HMRC's sandbox offers, both authorised by the sandbox application token.

// A new test organisation registered for MTD VAT. True for 201 with its VAT number, name,
// address, and the user id and password to sign in with. Otherwise false after the
// service-unavailable box or the error window ("MTD Create Test User").
bool CreateTestUser(TSession& ASession, QString& AVrn, QString& AName, QString& ALine1, QString& ALine2,
                    QString& ALine3, QString& APostcode, QString& AUserId, QString& APassword);

// HMRC's verdict on the fraud-prevention headers of a request. True for 200, with the Gov-Client
// headers sent (one "[HEADER] name=value" line each, CR LF after each) and HMRC's answer. Otherwise
// false after the service-unavailable box or the error window ("MTD Validate Fraud Headers").
bool ValidateFraudHeaders(TSession& ASession, QString& AHeaders, QString& AResponse,
                          const TFraudPreventionSources& ASources);

// A request parameter as one line of text: "[kind] name=value", with " / E" after the kind when
// the parameter is encoded on sending.
QString RequestParameterText(const TRESTRequestParameter& AParameter);
