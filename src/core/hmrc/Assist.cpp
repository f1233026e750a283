/*
 * Sends a draft return to HMRC Assist and acknowledges the feedback it gave, turning every outcome
 * into a plain value with a one-line reason instead of an exception or a window. RequestAssist and
 * AcknowledgeAssist each build a TMTDVAT on the session, shorten its time-outs with LimitTime and
 * send through ExecuteVATRequest. An unexpected status goes through AnswerReason, and a caught
 * EQuillonError goes through TransportReason. ParseAssistReport reads the reportId and
 * correlationId that the acknowledgement later sends back. AssistEnabled decides from the
 * configuration, sandbox mode and the day whether Assist is asked at all.
 */
#include "Assist.h"

#include "MTDVAT.h"
#include "Submission.h"
#include "app/Config.h"
#include "base/Error.h"

#include "json/JsonValue.h"

namespace {

// HMRC opens Assist to all software on this day.
const QDate kAssistOpens(2027, 4, 1);

// Each array item becomes one message, in array order. Links are read only when the item's "links"
// member exists and is an array; otherwise the message has none.
QList<TAssistMessage> ReadMessages(const TJsonValue& AList)
{
    QList<TAssistMessage> messages;
    for (qsizetype i = 0; i < AList.size(); ++i) {
        const TJsonValue& item = AList.at(i);
        TAssistMessage message;
        message.itemNumber = item.pathText(u"itemNumber");
        message.title = item.pathText(u"title");
        message.body = item.pathText(u"body");
        message.action = item.pathText(u"action");
        message.path = item.pathText(u"path");
        if (const TJsonValue* links = item.member(u"links"); links && links->isArray()) {
            for (qsizetype l = 0; l < links->size(); ++l)
                message.links.append({links->at(l).pathText(u"title"), links->at(l).pathText(u"url")});
        }
        messages.append(message);
    }
    return messages;
}

// The sent request prepared for Assist: its own, shorter time-out.
void LimitTime(TMTDVAT& AMtd, int ATimeoutMs)
{
    // The connect and read limits take the same value, which is 20000 ms each with
    // kAssistTimeoutMs.
    AMtd.RESTClient.connectTimeoutMs = ATimeoutMs;
    AMtd.RESTClient.readTimeoutMs = ATimeoutMs;
}

// Why an answer other than the one expected is no feedback: status, HMRC's code and message.
QString AnswerReason(const TMTDVAT& AMtd)
{
    // When the relay failed, its status alone is the reason, and HMRC's code and message are not
    // looked at.
    if (AMtd.RelayFailed())
        return QStringLiteral("the relay service answered HTTP %1").arg(AMtd.StatusCode());
    const QString code = AMtd.BodyValue(QStringLiteral("code"));
    QString message = AMtd.BodyValue(QStringLiteral("message"));
    if (message.isEmpty())
        message = AMtd.BodyValue(QStringLiteral("reason"));
    // For example, status 400 with code "INVALID_REQUEST" and message "Bad\n  data" gives "HTTP
    // 400 INVALID_REQUEST: Bad data", because simplified() folds the whitespace.
    QString reason = QStringLiteral("HTTP %1").arg(AMtd.StatusCode());
    if (!code.isEmpty())
        reason += QLatin1Char(' ') + code;
    // One line whatever HMRC wrote.
    if (!message.isEmpty())
        reason += QStringLiteral(": ") + message.simplified();
    return reason;
}

// Nothing is sent without an access token.
const QString kNoAuthority = QStringLiteral("there is no authority from HMRC for this business");

// A transport failure's reason: its first line.
QString TransportReason(const EQuillonError& AError)
{
    // Only the first line, trimmed, is kept, so a multi-line transport message still fits the
    // one-line reason.
    return AError.message().section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

bool AssistEnabled(const TAppContext& AContext, const QDate& AToday)
{
    // A setting in the configuration wins over the default. Any case of on, yes, true or 1 enables
    // Assist, and off, no, false or 0 disables it. Anything else, including an empty setting,
    // falls through to the default.
    const QString setting = AContext.Config().Value(TConfigKey::HmrcAssist).trimmed();
    for (const char* on : {"on", "yes", "true", "1"}) {
        if (setting.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* off : {"off", "no", "false", "0"}) {
        if (setting.compare(QLatin1String(off), Qt::CaseInsensitive) == 0)
            return false;
    }
    // By default sandbox mode always asks. Production asks only from kAssistOpens on, and on the
    // day before it gives false.
    return AContext.SandboxMode() || AToday >= kAssistOpens;
}

QString BuildAssistBody(const QString& APeriodKey, const std::array<QString, 9>& ABoxes)
{
    // Only a closing brace follows ReturnBoxesText's text, so no member is added after the boxes.
    return ReturnBoxesText(APeriodKey, ABoxes) + QLatin1Char('}');
}

bool ParseAssistReport(const QString& AJson, TAssistReport& AReport)
{
    TJsonValue json;
    // Text that is not JSON, or JSON that is not an object, is no report.
    if (!ParseJson(QStringView(AJson), json) || !json.isObject())
        return false;
    const TJsonValue* english = json.member(u"englishFeedback");
    const TJsonValue* welsh = json.member(u"welshFeedback");
    AReport.reportId = json.pathText(u"reportId");
    AReport.correlationId = json.pathText(u"correlationId");
    // The ids are written before this check, so on false AReport may hold them while its message
    // lists keep their earlier contents. Empty arrays pass.
    if (AReport.reportId.isEmpty() || AReport.correlationId.isEmpty() || !english || !english->isArray() ||
        !welsh || !welsh->isArray())
        return false;
    AReport.english = ReadMessages(*english);
    AReport.welsh = ReadMessages(*welsh);
    return true;
}

QString AssistTimeText(const QDateTime& ATime)
{
    // The time is converted to UTC first: a local 10:00:00 at UTC+1 is written with hour 09 and a
    // trailing Z.
    return ATime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

TAssistAnswer RequestAssist(TSession& ASession, const QString& AVrn, const QString& APeriodKey,
                            const QString& AAccessToken, const QString& ARefreshToken,
                            const std::array<QString, 9>& ABoxes, int ATimeoutMs)
{
    TAssistAnswer answer;
    // Without a token nothing is sent, and reached stays false.
    if (AAccessToken.isEmpty()) {
        answer.reason = kNoAuthority;
        return answer;
    }
    try {
        TMTDVAT mtd(ASession);
        LimitTime(mtd, ATimeoutMs);
        mtd.ExecuteVATRequest(TVATRequestKind::vrkAssist, AVrn, BuildAssistBody(APeriodKey, ABoxes),
                              QString(), QString(), AAccessToken, ARefreshToken, true);
        // Only a 200 from HMRC counts. The relay check comes first, so AnswerReason describes the
        // relay rather than a body.
        if (mtd.RelayFailed() || mtd.StatusCode() != 200) {
            answer.reason = AnswerReason(mtd);
            return answer;
        }
        // A 200 whose body is not a report is still not reached.
        if (!ParseAssistReport(mtd.Content(), answer.report)) {
            answer.reason = QStringLiteral("HMRC's answer holds no feedback report");
            return answer;
        }
        answer.reached = true;
    } catch (const EQuillonError& error) {
        // Transport errors never leave this function; they become the reason.
        answer.reason = TransportReason(error);
    }
    return answer;
}

QString AcknowledgeAssist(TSession& ASession, const QString& AVrn, const TAssistReport& AReport,
                          const QDateTime& APresented, const QString& AAccessToken,
                          const QString& ARefreshToken, int ATimeoutMs)
{
    if (AAccessToken.isEmpty())
        return kNoAuthority;
    try {
        TMTDVAT mtd(ASession);
        LimitTime(mtd, ATimeoutMs);
        mtd.ExecuteVATRequest(TVATRequestKind::vrkAcknowledgeAssist, AVrn, AReport.reportId,
                              AReport.correlationId, AssistTimeText(APresented), AAccessToken, ARefreshToken,
                              true);
        // Success means no relay failure and a 204, and it is told by the empty string.
        return !mtd.RelayFailed() && mtd.StatusCode() == 204 ? QString() : AnswerReason(mtd);
    } catch (const EQuillonError& error) {
        return TransportReason(error);
    }
}
