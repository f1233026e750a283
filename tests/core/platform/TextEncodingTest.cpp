#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, MarksDecideAndRoundTripByteForByte)
{
    const struct
    {
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
    } cases[] = {
        {"plain", TextEncoding::Utf8, QStringLiteral("plain")},
        {"Zo\xC3\xAB", TextEncoding::Utf8, QStringLiteral("Zoë")},
        {"\xEF\xBB\xBFZo\xC3\xAB", TextEncoding::Utf8Bom, QStringLiteral("Zoë")},
        {QByteArray("\xFF\xFEZ\0\xEB\0", 6), TextEncoding::Utf16LE, QStringLiteral("Zë")},
        {QByteArray("\xFE\xFF\0Z\0\xEB", 6), TextEncoding::Utf16BE, QStringLiteral("Zë")},
        {"\xA3"
         "5 \x80",
         TextEncoding::Ansi, QStringLiteral("£5 €")},
        {"", TextEncoding::Utf8, QString()},
    };
    for (const auto& c : cases) {
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toHex().constData();
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(EncodeText(decoded.text, decoded.encoding), c.bytes);
    }
}

TEST(TextEncoding, CodePageTextThatNoLongerFitsIsWrittenAsUtf8)
{
    TextEncoding used = TextEncoding::Ansi;
    const QByteArray bytes = EncodeText(QStringLiteral("£ \u0142"), TextEncoding::Ansi, &used);
    EXPECT_EQ(used, TextEncoding::Utf8Bom);
    EXPECT_EQ(DecodeText(bytes).text, QStringLiteral("£ \u0142"));
}
