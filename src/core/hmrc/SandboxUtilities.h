#pragma once

#include "FraudPrevention.h"
#include "net/RequestResult.h"
#include "records/Session.h"

#include <QString>

struct TRESTRequestParameter;

// Two utilities only HMRC's sandbox offers, both authorised by the sandbox application token.

// A test organisation as the sandbox created it: its VAT number, name and address, and the user id
// and password to sign in with.
struct TTestOrganisation
{
    QString vrn;
    QString name;
    QString line1;
    QString line2;
    QString line3;
    QString postcode;
    QString userId;
    QString password;
};

// A new test organisation registered for MTD VAT: a success for 201, otherwise the answer fails
// ("MTD Create Test User").
TOutcome<TTestOrganisation> CreateTestUser(TSession& ASession);

// HMRC's verdict on the fraud-prevention headers of a request: the Gov-Client headers sent (one
// "[HEADER] name=value" line each, CR LF after each) and HMRC's answer.
struct TFraudHeadersVerdict
{
    QString headers;
    QString response;
};

// Asks for the verdict: a success for 200, otherwise the answer fails ("MTD Validate Fraud Headers").
TOutcome<TFraudHeadersVerdict> ValidateFraudHeaders(TSession& ASession,
                                                    const TFraudPreventionSources& ASources);

// A request parameter as one line of text: "[kind] name=value", with " / E" after the kind when
// the parameter is encoded on sending.
QString RequestParameterText(const TRESTRequestParameter& AParameter);
