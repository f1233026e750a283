/*
 * Refreshes one business for the overview and turns HMRC's answers into its kept record.
 * RefreshOverviewBusiness asks in turn for open obligations, fulfilled obligations and
 * liabilities, hands each answer to its reader, and then asks for penalties; the first failure
 * stops the rest. The readings go into a copy of the record, which replaces the kept record only
 * when every request succeeded. While the requests run, TTargetTokens routes renewed tokens into
 * the target, so later requests use them.
 */
#include "OverviewRefresh.h"

#include "VatDetails.h"
#include "base/Error.h"
#include "hmrc/Penalties.h"
#include "hmrc/Retrieval.h"

#include "json/JsonValue.h"
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {

// The most decimals an amount may have; more could not be summed in 64 bits.
constexpr int kMaxDecimals = 6;

QDate DateMember(const TJsonValue& AObject, QStringView AName)
{
    const TJsonValue* value = AObject.member(AName);
    // A missing member, or a text not in ISO form, gives an invalid date, which the readers treat
    // as no date.
    return value ? QDate::fromString(value->text(), Qt::ISODate) : QDate();
}

QString TextMember(const TJsonValue& AObject, QStringView AName)
{
    const TJsonValue* value = AObject.member(AName);
    return value ? value->toText() : QString();
}

// The obligations of an answer, each read into the kept form.
QList<TOverviewObligation> Obligations(const QString& AContent)
{
    QList<TOverviewObligation> found;
    TJsonValue answer;
    // An empty body (as for a 404) or one that does not parse gives no obligations, not an error.
    if (AContent.isEmpty() || !ParseJson(AContent, answer))
        return found;
    const TJsonValue* list = answer.member(u"obligations");
    if (!list || !list->isArray())
        return found;
    for (qsizetype i = 0; i < list->size(); ++i) {
        const TJsonValue& item = list->at(i);
        // Items that are not objects are skipped. Missing members give an empty period key and
        // invalid dates.
        if (item.isObject())
            found.append({TextMember(item, u"periodKey"), DateMember(item, u"start"),
                          DateMember(item, u"end"), DateMember(item, u"due"), DateMember(item, u"received")});
    }
    return found;
}

// Lets a token refresh during one business's requests update its target, then hands the tokens
// on to whoever the session gave them to before.
class TTargetTokens
{
public:
    TTargetTokens(TSession& ASession, TOverviewTarget& ATarget)
        : m_session(ASession), m_outer(ASession.TokenKeeper)
    {
        // The outer keeper is saved before it is replaced, so the chain can hand tokens on and the
        // destructor can put it back.
        m_session.TokenKeeper = [this, &ATarget](const QString& access, const QString& refresh) {
            ATarget.Authority.AccessToken = access;
            ATarget.Authority.RefreshToken = refresh;
            if (m_outer)
                m_outer(access, refresh);
        };
    }
    ~TTargetTokens() { m_session.TokenKeeper = m_outer; }
    // Copying is barred because the installed keeper holds this object's address.
    TTargetTokens(const TTargetTokens&) = delete;
    TTargetTokens& operator=(const TTargetTokens&) = delete;

private:
    TSession& m_session;
    std::function<void(const QString&, const QString&)> m_outer;
};

// HMRC's own words for a failure: the body's "message" (or OAuth's "error_description").
QString FailureMessage(const TRequestFailure& AFailure)
{
    // When earlier failures came before this one, the first of them supplies the body and the
    // status that are reported.
    const TRequestFailure& told = AFailure.earlier.empty() ? AFailure : AFailure.earlier.front();
    TJsonValue body;
    if (ParseJson(told.content, body) && body.isObject()) {
        for (const QStringView name : {QStringView(u"message"), QStringView(u"error_description")}) {
            QString text = TextMember(body, name);
            if (!text.isEmpty())
                return text;
        }
    }
    if (AFailure.kind == TFailureKind::ServiceUnavailable)
        return QStringLiteral("HMRC's service is unavailable");
    return QStringLiteral("HMRC answered with status %1").arg(told.statusCode);
}

void KeepFailure(TOverviewRefresh& AResult, const TRequestFailure& AFailure)
{
    TOverviewRecord& record = AResult.Record;
    record.ErrorCode = AFailure.code;
    record.ErrorMessage = FailureMessage(AFailure);
    // Only an expired or refused authority marks the business refused. Other failures leave its
    // authority as it was.
    if (AFailure.kind == TFailureKind::AuthorityExpired || AFailure.kind == TFailureKind::NotAuthorised)
        record.Authority = OverviewAuthority::Refused;
    AResult.Failure = AFailure;
}

} // namespace

std::optional<TOverviewTarget> OverviewTargetAt(const TStoreSnapshot& AStore, int AIndex)
{
    const std::optional<TJSON_Client> client = AStore.ClientAt(AIndex);
    if (!client || client->Deleted)
        return std::nullopt;
    return TOverviewTarget{AIndex, client->Vrn, client->AgentRef, AuthorityOf(AStore, *client)};
}

QString TOverviewTarget::AuthorityOwner() const
{
    // Businesses under one agent share this key, with the agent reference lowercased so that
    // differences in case do not split it. A business using its own tokens is keyed by its store
    // position.
    return AgentRef.isEmpty() ? QStringLiteral("business %1").arg(Index)
                              : QStringLiteral("agent %1").arg(AgentRef.toLower());
}

void ReadOpenObligations(const QString& AContent, const QDate& AToday, TOverviewRecord& ARecord)
{
    ARecord.NextOpen = {};
    int overdue = 0;
    for (const TOverviewObligation& o : Obligations(AContent)) {
        if (o.Due.isValid() && o.Due < AToday)
            ++overdue;
        // The first obligation is taken whatever its due date. A later one replaces it only when
        // it has a valid, earlier due date. An obligation counts as overdue only when it is due
        // strictly before AToday.
        if (ARecord.NextOpen.IsEmpty() || (o.Due.isValid() && o.Due < ARecord.NextOpen.Due))
            ARecord.NextOpen = o;
    }
    ARecord.OverdueCount = QString::number(overdue);
}

void ReadLastFiled(const QString& AContent, TOverviewRecord& ARecord)
{
    ARecord.LastFiled = {};
    for (const TOverviewObligation& o : Obligations(AContent)) {
        if (ARecord.LastFiled.IsEmpty() || o.End > ARecord.LastFiled.End)
            ARecord.LastFiled = o;
    }
}

void ReadLiabilities(const QString& AContent, TOverviewRecord& ARecord)
{
    // These defaults stand when the body is empty or does not parse, so a 404 reads as nothing
    // outstanding.
    ARecord.Outstanding = QStringLiteral("0.00");
    ARecord.EarliestDue = {};
    TJsonValue answer;
    if (AContent.isEmpty() || !ParseJson(AContent, answer))
        return;
    const TJsonValue* list = answer.member(u"liabilities");
    if (!list || !list->isArray())
        return;
    QStringList amounts;
    for (qsizetype i = 0; i < list->size(); ++i) {
        const TJsonValue& item = list->at(i);
        if (!item.isObject())
            continue;
        const QString amount = TextMember(item, u"outstandingAmount");
        // Every object's amount goes into the sum. A missing amount arrives as empty text, which
        // SumDecimals counts as zero.
        amounts << amount;
        const QDate due = DateMember(item, u"due");
        // Only liabilities with a positive amount outstanding and a valid due date compete for the
        // earliest due date.
        if (IsPositiveAmount(amount) && due.isValid() &&
            (!ARecord.EarliestDue.isValid() || due < ARecord.EarliestDue))
            ARecord.EarliestDue = due;
    }
    ARecord.Outstanding = SumDecimals(amounts).value_or(QString());
}

std::optional<QString> SumDecimals(const QStringList& AAmounts)
{
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    struct TParsed
    {
        bool negative;
        QString whole;
        QString fraction;
    };
    QList<TParsed> parsed;
    int decimals = 2;
    for (const QString& amount : AAmounts) {
        if (amount.isEmpty())
            continue;
        const QRegularExpressionMatch m = plain.match(amount);
        // A lone sign or point, such as "-" or ".", has no digits and is refused.
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return std::nullopt;
        parsed.append({!m.captured(1).isEmpty(), m.captured(2), m.captured(3)});
        // The total uses the largest number of decimals of any amount, and at least two. For
        // example, "1.005" makes every amount count in thousandths.
        decimals = std::max(decimals, static_cast<int>(m.captured(3).size()));
    }
    if (decimals > kMaxDecimals)
        return std::nullopt;
    qint64 total = 0;
    for (const TParsed& p : parsed) {
        // The amount in units of the smallest decimal: its digits with the fraction padded.
        const QString digits =
            (p.whole.isEmpty() ? QStringLiteral("0") : p.whole) + p.fraction.leftJustified(decimals, u'0');
        bool ok = false;
        // toLongLong fails on more digits than 64 bits can hold, and the addition is checked, so
        // an overflowing total gives none.
        const qint64 units = digits.toLongLong(&ok);
        if (!ok || __builtin_add_overflow(total, p.negative ? -units : units, &total))
            return std::nullopt;
    }
    const bool negative = total < 0;
    // Worked example: "12", "-3.5" and "0.07" at two decimals are 1200, -350 and 7 units, which
    // total 857 and are written as "8.57". A total of 5 is padded to "005" and written as "0.05".
    QString digits = QString::number(negative ? -total : total).rightJustified(decimals + 1, u'0');
    digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

TOverviewRefresh RefreshOverviewBusiness(TSession& ASession, TOverviewTarget& ATarget,
                                         const TOverviewRecord& APrevious, const QDate& AToday,
                                         const QDateTime& ANowUtc)
{
    TOverviewRefresh result;
    // The kept record is the starting point: its values stay unless this attempt learns new ones,
    // and its old error is cleared.
    result.Record = APrevious;
    result.Record.Vrn = ATarget.Vrn;
    if (ATarget.Authority.Granted.isValid())
        result.Record.AuthorityGranted = ATarget.Authority.Granted;
    result.Record.ErrorCode.clear();
    result.Record.ErrorMessage.clear();
    // Without an access token, nothing is sent and the record is marked as having no authority.
    if (ATarget.Authority.AccessToken.isEmpty()) {
        result.Record.Authority = OverviewAuthority::None;
        return result;
    }

    // The readers write into this copy, so a failure part-way through leaves result.Record free of
    // half-read values.
    TOverviewRecord learnt = result.Record;
    try {
        // Its destructor runs when the try block is left, before any catch runs, so the session's
        // keeper is restored on every way out.
        const TTargetTokens tokens(ASession, ATarget);
        // The tokens are read afresh for each request: the one before may have refreshed them.
        const auto access = [&] { return ATarget.Authority.AccessToken; };
        const auto refresh = [&] { return ATarget.Authority.RefreshToken; };
        const QDate from = VatYearFrom(AToday);
        const std::pair<TVATRequestKind, std::function<void(const QString&)>> lists[] = {
            {TVATRequestKind::vrkOpenObligations,
             [&](const QString& content) { ReadOpenObligations(content, AToday, learnt); }},
            {TVATRequestKind::vrkFulfilledObligations,
             [&](const QString& content) { ReadLastFiled(content, learnt); }},
            {TVATRequestKind::vrkLiabilities,
             [&](const QString& content) { ReadLiabilities(content, learnt); }},
        };
        for (const auto& [kind, read] : lists) {
            const TOutcome<TRetrievedList> list =
                RestrictedRetrieve(ASession, kind, ATarget.Vrn, access(), from, AToday, refresh());
            // When a list request fails, the readings gathered so far are dropped, and the failure
            // is recorded in the previous record.
            if (!list) {
                KeepFailure(result, list.Failure());
                return result;
            }
            // 404: HMRC has nothing in the window.
            read(list->statusCode == 404 ? QString() : list->content);
        }
        const TOutcome<TPenalties> penalties = RetrievePenalties(ASession, ATarget.Vrn, access(), refresh());
        if (!penalties) {
            KeepFailure(result, penalties.Failure());
            return result;
        }
        const std::optional<TLateSubmissionPenalty>& late = penalties->lateSubmissionPenalty;
        // Without a late submission penalty section, the points read as 0 and the threshold as
        // unknown.
        learnt.PointsActive = QString::number(late ? late->summary.activePenaltyPoints : 0);
        learnt.PointsThreshold = late ? QString::number(late->summary.regimeThreshold) : QString();
    } catch (const EQuillonError& error) {
        result.TransportError = error.message();
        result.Record.ErrorMessage = error.message();
        return result;
    }
    // Reaching this point means all four requests answered, so the authority is marked granted and
    // the refresh time is set.
    learnt.Authority = OverviewAuthority::Granted;
    learnt.SetRefreshedAt(ANowUtc);
    result.Record = learnt;
    return result;
}
