#pragma once

#include <QString>

// HMRC's "Authority to interact with HMRC on your behalf" page for this application, always on
// HMRC itself (never the relay), asking for the out-of-band code.
QString AuthorisationPageAddress();
