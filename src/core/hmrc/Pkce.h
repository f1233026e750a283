#pragma once

#include <QString>

// Proof Key for Code Exchange (S256) and the state of a sign-in in the browser: a code caught on
// its way back is useless without the verifier, which never leaves the program but for the token
// request.

// 43 characters of base64url from 32 bytes of the system's cryptographic random source.
QString NewPkceVerifier();
// BASE64URL(SHA-256(verifier)) without padding, as sent with code_challenge_method=S256.
QString PkceChallenge(const QString& AVerifier);
// An opaque value sent with the page and expected back with its answer: 22 characters of base64url
// from 16 random bytes.
QString NewOAuthState();
