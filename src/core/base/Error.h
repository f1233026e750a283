#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error raised to the window event that started the action, whose general error display shows
// its text (file and transport failures, a field asked for beyond the last).
class EQuillonError : public std::exception
{
public:
    explicit EQuillonError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
