#include "records/ClientText.h"

#include "records/JsonClient.h"
#include "support/QStringPrinting.h"
#include "text/CommaText.h"

#include <gtest/gtest.h>

namespace {

// The heading of the submit and view windows (and of the copied, mailed and printed return): the
// address lines joined by ", ", without sign-in lines and without empty lines, and the stored
// address left as it was.
TEST(ClientText, HeadingJoinsTheAddressLinesThatHoldText)
{
    const struct
    {
        const char* name;
        QStringList address;
        const char* heading;
    } cases[] = {
        // As "Create" makes it: an empty line before the test organisation's sign-in details.
        {"Test Org",
         {"39 Station Road", "Aberdeen", "TS1 1PA", "", "UserId: 123456789012", "Password: abc"},
         "Test Org | 39 Station Road, Aberdeen, TS1 1PA"},
        {"Acme Ltd", {"Acme Ltd", "", "1 High Street", "  ", "Anytown"}, "Acme Ltd, 1 High Street, Anytown"},
        {"Acme Ltd", {"", "acme ltd ", "1 High Street"}, "acme ltd , 1 High Street"},
        {"Acme Ltd", {"1 High Street", "Anytown"}, "Acme Ltd | 1 High Street, Anytown"},
        {"Acme Ltd", {"", "", "UserId: 1", "Password: 2"}, "Acme Ltd"},
        {"Acme Ltd", {}, "Acme Ltd"},
    };
    for (const auto& c : cases) {
        TJSON_Client client;
        client.SearchRef = QString::fromLatin1(c.name);
        client.Address = ToCommaText(c.address);
        const QString stored = client.Address;
        EXPECT_EQ(ClientHeading(client), QString::fromLatin1(c.heading))
            << c.address.join(u'|').toStdString();
        EXPECT_EQ(client.Address, stored);
    }
}

} // namespace
