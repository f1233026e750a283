#pragma once

#include "records/Session.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>

// HMRC Assist: HMRC's advisory feedback on a draft return before it is filed, and the receipt that
// the feedback was shown. Assist never stops filing, so its failures are plain values with a reason
// for the feedback area, never a window.

struct TAssistLink
{
    QString title;
    QString url;
};

// One message as HMRC wrote it; `path` names the box or boxes it concerns by their body members.
struct TAssistMessage
{
    QString itemNumber;
    QString title;
    QString body;
    QString action; // empty when HMRC gave none
    QList<TAssistLink> links;
    QString path;
};

struct TAssistReport
{
    QString reportId;
    QString correlationId; // the report's own, needed for the acknowledgement
    QList<TAssistMessage> english;
    QList<TAssistMessage> welsh;
};

// An Assist request's outcome: HMRC's report, or why there is none in one line (HMRC's status,
// code and message, or what stopped the request).
struct TAssistAnswer
{
    bool reached = false;
    TAssistReport report;
    QString reason;
};

// How long an Assist request may take before filing goes ahead without it.
constexpr int kAssistTimeoutMs = 20000;

// Whether the program asks HMRC Assist: [HMRC] Assist=on or off when the configuration says so;
// otherwise in sandbox mode, and in production from the day HMRC opens the service.
bool AssistEnabled(const TAppContext& AContext, const QDate& AToday);

// The draft as HMRC Assist takes it: the return's body without "finalised", numbers written alike.
QString BuildAssistBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes);

// HMRC's 200 body as a report; false when it is not one (ids or either language missing).
bool ParseAssistReport(const QString& AJson, TAssistReport& AReport);

// "YYYY-MM-DDThh:mm:ssZ" in UTC, as the acknowledgement takes the time the feedback was shown.
QString AssistTimeText(const QDateTime& ATime);

// Asks HMRC Assist about the draft through the HMRC request frame (one token refresh when expired).
// Never raises and shows nothing.
TAssistAnswer RequestAssist(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                            const QString& AAccessToken, const QString& ARefreshToken,
                            const std::array<QString, 9>& ABoxes, int ATimeoutMs = kAssistTimeoutMs);

// Tells HMRC the report was shown at APresented. Empty when HMRC took it (204), otherwise why not,
// in one line. Never raises and shows nothing.
QString AcknowledgeAssist(TSession& ASession, const QString& AVrn, const TAssistReport& AReport,
                          const QDateTime& APresented, const QString& AAccessToken,
                          const QString& ARefreshToken, int ATimeoutMs = kAssistTimeoutMs);
