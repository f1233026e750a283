#pragma once

#include <QString>

// Signs in on the offline sandbox's authorisation page as a person would: opens `pageAddress`
// (http, or https trusting `caFile`, by default the test sandbox's CA), posts its form with the
// hidden fields the page gives, the user's details and "grant", and gives the code the answer page
// shows; empty when the sign-in failed.
QString SandboxSignIn(const QString& pageAddress, const QString& userId, const QString& password,
                      const QString& agentFor = {}, const QString& caFile = {});
