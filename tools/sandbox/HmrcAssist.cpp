// HMRC Assist (the VAT Assist API): feedback on a draft return and its acknowledgement. The
// feedback bodies are those of HMRC's sandbox; the boxes are checked first, as in production, and
// the reports issued are remembered so that an acknowledgement can be refused as HMRC would.
#include "HmrcChecks.h"
#include "SandboxService.h"

#include <QDateTime>
#include <QUuid>

namespace sandbox {

namespace {

// HMRC's sandbox answers, with ReportId and CorrelationId made afresh for each request.
const char* const kDefaultFeedback = R"({
  "reportId": "ReportId", "correlationId": "CorrelationId",
  "englishFeedback": [{"itemNumber": "1", "title": "VAT due on sales appears low",
    "body": "The VAT due on sales figure appears lower than expected based on your total sales value.",
    "action": "Please review box 1 and box 6 of your VAT return.",
    "links": [{"title": "VAT Notice 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
    "path": "vatDueAcquisitions"}],
  "welshFeedback": [{"itemNumber": "1", "title": "Mae'r TAW sy'n ddyledus ar werthiannau'n ymddangos yn isel",
    "body": "Mae'r ffigwr TAW sy'n ddyledus ar werthiannau'n ymddangos yn is na'r disgwyl.",
    "action": "Adolygwch flwch 1 a blwch 6 o'ch ffurflen TAW.",
    "links": [{"title": "Hysbysiad TAW 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
    "path": "vatDueAcquisitions"}]
})";

const char* const kMultipleFeedback = R"({
  "reportId": "ReportId", "correlationId": "CorrelationId",
  "englishFeedback": [
    {"itemNumber": "1", "title": "VAT due on sales appears low",
     "body": "The VAT due on sales figure appears lower than expected based on your total sales value.",
     "action": "Please review box 1 and box 6 of your VAT return.",
     "links": [{"title": "VAT Notice 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
     "path": "vatDueAcquisitions"},
    {"itemNumber": "2", "title": "Total value of purchases appears high",
     "body": "The total value of purchases appears higher than expected based on your total sales value.",
     "action": "Please review box 7 of your VAT return.",
     "links": [{"title": "VAT Notice 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
     "path": "vatDueSales"}],
  "welshFeedback": [
    {"itemNumber": "1", "title": "Mae'r TAW ar werthiannau'n isel",
     "body": "Mae ffigwr TAW ar werthiannau'n ymddangos yn is na'r disgwyl.",
     "action": "Adolygwch flwch 1 a blwch 6 o'ch ffurflen TAW.",
     "links": [{"title": "Hysbysiad TAW 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
     "path": "vatDueAcquisitions"},
    {"itemNumber": "2", "title": "Mae cyfanswm pryniannau'n uchel",
     "body": "Mae cyfanswm y pryniannau'n ymddangos yn uwch na'r disgwyl.",
     "action": "Adolygwch flwch 7 o'ch ffurflen TAW.",
     "links": [{"title": "Hysbysiad TAW 700", "url": "https://www.gov.uk/guidance/vat-notice-700-the-vat-guide"}],
     "path": "vatDueSales"}]
})";

// The one answer HMRC's sandbox gives with fixed ids.
const char* const kNoFeedback = R"({
  "correlationId": "E9F65715BBC9222477B27074804BBDD5C73CDE62F84D8B00CFD05B883534AF3D",
  "reportId": "f2fb30e5-4ab6-4a29-b3c1-c7264259ff1c",
  "englishFeedback": [{"itemNumber": "1", "title": "VAT Return", "body": "We have no feedback to offer",
    "action": "You should still confirm the accuracy of your VAT Return before submitting.",
    "links": [{"title": "VAT guidance", "url": "https://www.gov.uk/vat-returns"}], "path": "vatDueSales"}],
  "welshFeedback": [{"itemNumber": "1", "title": "Ymholiad Ffurflen TAW",
    "body": "Adolygwch eich ffigurau Ffurflen TAW.", "action": "Gwiriwch eich cofnodion gwerthu ar gyfer y cyfnod.",
    "links": [{"title": "Canllawiau TAW", "url": "https://www.gov.uk/ffurflenni-taw"}], "path": "vatDueSales"}]
})";

TSandboxReply UnmatchedScenario(const std::string& scenario)
{
    TJson body = TJson::Object();
    body.set("code", TJson::String("TEST_ONLY_UNMATCHED_STUB_ERROR"));
    body.set("reason", TJson::String("No stub data matched Gov-Test-Scenario: " + scenario +
                                     ". This is a test error only."));
    return TSandboxReply::Json(400, body);
}

std::string ReportKey(const std::string& vrn, const std::string& reportId)
{
    return vrn + "|" + reportId;
}

// The scenario's answer, or nothing when it is a feedback body.
std::optional<TSandboxReply> AssistScenarioError(const std::string& scenario)
{
    if (scenario == "INVALID_VRN")
        return TSandboxReply::Error(400, "VRN_INVALID", "The provided VRN is invalid");
    if (scenario == "INVALID_PERIODKEY")
        return Wrapped(
            400, "INVALID_REQUEST", "Invalid request",
            {ErrorItem("PERIOD_KEY_INVALID", "period key should be a 4 character string", "/periodKey")});
    if (scenario == "INVALID_REQUEST")
        return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
    if (scenario == "TAX_PERIOD_NOT_ENDED")
        return TSandboxReply::Error(
            403, "TAX_PERIOD_NOT_ENDED",
            "The remote endpoint has indicated that the submission is for a tax period that has not ended");
    if (scenario == "INSOLVENT_TRADER")
        return TSandboxReply::Error(403, "RULE_INSOLVENT_TRADER",
                                    "The remote endpoint has indicated that the Trader is insolvent");
    return std::nullopt;
}

} // namespace

TSandboxReply TSandboxService::Assist(const TSandboxRequest& request, const std::string& vrn)
{
    TSandboxReply reply = [&]() -> TSandboxReply {
        TJson body;
        if (!ParseJson(request.body, body) || !body.isObject())
            return TSandboxReply::Error(400, "INVALID_REQUEST", "Invalid request");
        // As production: members first, then the sums; one error alone is answered bare.
        std::vector<TJson> errors;
        TDecimal values[9];
        CheckReturnMembers(body, errors, values);
        if (errors.empty())
            CheckReturnSums(values,
                            "totalVatDue should be equal to the sum of vatDueSales and vatDueAcquisitions",
                            errors);
        if (errors.size() == 1) {
            const std::string code = errors.front().str("code");
            return TSandboxReply::Error(400, code,
                                        code == "PERIOD_KEY_INVALID" ? "Invalid period key"
                                                                     : errors.front().str("message"));
        }
        if (!errors.empty())
            return Wrapped(400, "INVALID_REQUEST", "Invalid request", errors);

        const std::string scenario = ScenarioFor(request, vrn, "assist");
        if (std::optional<TSandboxReply> error = AssistScenarioError(scenario))
            return *error;
        TJson feedback;
        if (scenario == "DEFAULT" || scenario == "-" || scenario == "MULTIPLE_FEEDBACK") {
            ParseJson(scenario == "MULTIPLE_FEEDBACK" ? kMultipleFeedback : kDefaultFeedback, feedback);
            feedback.set("reportId", TJson::String(CorrelationId()));
            feedback.set("correlationId", TJson::String(RandomText(64, "0123456789ABCDEF")));
        } else if (scenario == "NO_FEEDBACK") {
            ParseJson(kNoFeedback, feedback);
        } else {
            return UnmatchedScenario(scenario);
        }
        m_assistReports[ReportKey(vrn, feedback.str("reportId"))] = feedback.str("correlationId");
        return TSandboxReply::Json(200, feedback);
    }();
    reply.delayMs += m_assistDelayMs;
    return reply;
}

TSandboxReply TSandboxService::Acknowledge(const TSandboxRequest& request, const std::string& vrn,
                                           const std::string& reportId, const std::string& correlationId)
{
    if (!Matches(reportId, "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"))
        return TSandboxReply::Error(400, "FORMAT_REPORT_ID", "The provided Report ID is invalid.");
    const std::string* presented = TSandboxRequest::Find(request.query, "presentedDateTime");
    const bool wellFormed = presented &&
                            Matches(*presented, "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$") &&
                            QDateTime::fromString(QString::fromStdString(*presented), Qt::ISODate).isValid();
    if (!wellFormed)
        return TSandboxReply::Error(400, "FORMAT_DATETIME", "The provided Presented Date Time is invalid.");

    const std::string scenario = ScenarioFor(request, vrn, "acknowledge");
    if (scenario == "INVALID_VRN")
        return TSandboxReply::Error(400, "FORMAT_VRN", "The provided VRN is invalid.");
    if (scenario == "INVALID_REPORTID")
        return TSandboxReply::Error(400, "FORMAT_REPORT_ID", "The provided Report ID is invalid");
    if (scenario == "INVALID_DATETIME")
        return TSandboxReply::Error(400, "FORMAT_DATETIME", "The provided Presented Date Time is invalid");
    if (scenario == "INVALID_CREDENTIALS")
        return TSandboxReply::Error(401, "INVALID_CREDENTIALS",
                                    "Invalid authentication information provided");
    if (scenario == "NOT_AUTHORISED")
        return TSandboxReply::Error(403, "CLIENT_OR_AGENT_NOT_AUTHORISED",
                                    "Client and/or agent is not authorised");
    if (scenario == "CORRELATION_ID")
        return TSandboxReply::Error(403, "CORRELATION_ID",
                                    "The Correlation ID is not the expected value for this report");
    if (scenario == "NOT_FOUND")
        return TSandboxReply::Error(404, "MATCHING_RESOURCE_NOT_FOUND",
                                    "A resource with the name in the request can not be found in the API");
    if (scenario != "DEFAULT" && scenario != "-")
        return UnmatchedScenario(scenario);

    // Unlike HMRC's sandbox, only a report issued to this business, with its own correlation id.
    const auto report = m_assistReports.find(ReportKey(vrn, reportId));
    if (report == m_assistReports.end())
        return TSandboxReply::Error(404, "MATCHING_RESOURCE_NOT_FOUND",
                                    "A resource with the name in the request can not be found in the API.");
    if (report->second != correlationId)
        return TSandboxReply::Error(403, "CORRELATION_ID",
                                    "The Correlation ID is not the expected value for this report.");
    return TSandboxReply::Empty(204);
}

} // namespace sandbox
