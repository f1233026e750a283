#pragma once

#include <QString>

class TJSON_Client;

// How a business is named in the windows' headings.

// "VAT Registration Number: <vrn>", then " | Agent Name: <agent>" when it acts through an agent.
QString ClientVrnLine(const TJSON_Client& AClient);

// The business's address lines joined by ", " (blank lines and the sign-in lines of test
// organisations left out); preceded by "<name> | " unless the address already starts with the name;
// the name alone without an address.
QString ClientHeading(const TJSON_Client& AClient);
