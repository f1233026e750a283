/*
 * Makes the random PKCE verifier and OAuth state and derives the S256 challenge, all as base64url
 * without padding.
 */
#include "Pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <array>

namespace {

QByteArray Base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// QRandomGenerator::system() reads the operating system's source (getrandom), never a seeded one.
QString RandomText(qsizetype ABytes)
{
    std::array<quint32, 8> words{};
    QByteArray bytes;
    // Each round adds 32 bytes (eight quint32 words) before truncating, so both the 32-byte
    // verifier and the 16-byte state take one round; after truncation, 16 bytes encode to 22
    // characters.
    while (bytes.size() < ABytes) {
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        bytes.append(reinterpret_cast<const char*>(words.data()), sizeof words);
    }
    bytes.truncate(ABytes);
    return QString::fromLatin1(Base64Url(bytes));
}

} // namespace

QString NewPkceVerifier()
{
    return RandomText(32);
}

QString PkceChallenge(const QString& AVerifier)
{
    return QString::fromLatin1(
        Base64Url(QCryptographicHash::hash(AVerifier.toLatin1(), QCryptographicHash::Sha256)));
}

QString NewOAuthState()
{
    return RandomText(16);
}
