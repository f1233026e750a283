#pragma once

#include <QString>

// The answer to the sign-in form as the browser gets it, before any redirect is followed.
struct TSignInAnswer
{
    int status = 0; // 0: the page or the form could not be fetched
    QString location;
    QString body;
};

// Signs in on the offline sandbox's authorisation page as a person would: opens `pageAddress`
// (http, or https trusting `caFile`, by default the test sandbox's CA), posts its form with the
// hidden fields the page gives, the user's details and the decision ("grant" or "deny").
TSignInAnswer SandboxSignInAnswer(const QString& pageAddress, const QString& userId, const QString& password,
                                  const QString& decision = QStringLiteral("grant"),
                                  const QString& agentFor = {}, const QString& caFile = {});

// Signs in and grants as above, and gives the code the answer page shows, or the one a redirect to
// the program carries (as a person copies it from the address bar when the browser cannot reach
// the program); empty when the sign-in failed.
QString SandboxSignIn(const QString& pageAddress, const QString& userId, const QString& password,
                      const QString& agentFor = {}, const QString& caFile = {});
