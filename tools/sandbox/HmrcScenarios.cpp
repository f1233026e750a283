// Gov-Test-Scenarios chosen per business through the control API, for the penalties, customer
// information and HMRC Assist routes, and the wait added to Assist's answers.
#include "SandboxService.h"

#include <algorithm>
#include <iterator>

namespace sandbox {

namespace {

// The endpoint names a scenario may be stored under. ScenarioControl lists the stored choices in
// this order.
const char* const kEndpoints[] = {"penalties", "financialDetails", "information", "assist", "acknowledge"};

bool KnownEndpoint(const std::string& endpoint)
{
    return std::any_of(std::begin(kEndpoints), std::end(kEndpoints),
                       [&endpoint](const char* known) { return endpoint == known; });
}

} // namespace

// An empty scenario clears the choice for that endpoint. Returns false only when the endpoint is
// not in kEndpoints, and nothing changes in that case.
bool TSandboxService::SetScenario(const std::string& vrn, const std::string& endpoint,
                                  const std::string& scenario)
{
    if (!KnownEndpoint(endpoint))
        return false;
    std::lock_guard lock(m_mutex);
    if (scenario.empty()) {
        // m_scenarios[vrn] creates an empty entry for an unknown business, and the next lines
        // remove it again.
        m_scenarios[vrn].erase(endpoint);
        // Drops the business once it has no choices left, so clearing the last endpoint leaves no
        // empty map behind.
        if (m_scenarios[vrn].empty())
            m_scenarios.erase(vrn);
    } else {
        m_scenarios[vrn][endpoint] = scenario;
    }
    return true;
}

std::string TSandboxService::Scenario(const std::string& vrn, const std::string& endpoint) const
{
    std::lock_guard lock(m_mutex);
    const auto business = m_scenarios.find(vrn);
    if (business == m_scenarios.end())
        return {};
    const auto chosen = business->second.find(endpoint);
    return chosen == business->second.end() ? std::string() : chosen->second;
}

void TSandboxService::SetAssistDelay(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    // Negative values are clamped to zero, so -50 stores 0.
    m_assistDelayMs = std::max(0, milliseconds);
}

int TSandboxService::AssistDelay() const
{
    std::lock_guard lock(m_mutex);
    return m_assistDelayMs;
}

std::string TSandboxService::ScenarioFor(const TSandboxRequest& request, const std::string& vrn,
                                         const std::string& endpoint) const
{
    // As HMRC's sandbox: the header decides whenever it is sent, even empty.
    if (request.hasHeader("Gov-Test-Scenario"))
        return request.header("Gov-Test-Scenario");
    const auto business = m_scenarios.find(vrn);
    if (business != m_scenarios.end()) {
        const auto chosen = business->second.find(endpoint);
        if (chosen != business->second.end())
            return chosen->second;
    }
    // Used when there is neither a header nor a stored choice for this business and endpoint.
    return "DEFAULT";
}

// POST /__control/scenario {"vrn":…, "<endpoint>":"SCENARIO", …} and
// GET|POST /__control/assist-delay {"delayMs":n}; both answer the setting now in force.
TSandboxReply TSandboxService::ScenarioControl(const TSandboxRequest& request, const TJson& body)
{
    // A GET only reports the delay. A POST sets it and then reports the value in force, which may
    // be the clamped value.
    if (request.path == "/__control/assist-delay") {
        if (request.method == "POST") {
            if (!body.find("delayMs"))
                return TSandboxReply::Error(400, "INVALID_REQUEST", "delayMs is required");
            // std::atoi reads only leading digits, so text that does not start with a number sets
            // the delay to 0.
            SetAssistDelay(std::atoi(body.str("delayMs").c_str()));
        }
        TJson result = TJson::Object();
        result.set("delayMs", TJson::Number(AssistDelay()));
        return TSandboxReply::Json(200, result);
    }
    // A POST takes the VRN from the body. Any other method reads ?vrn= from the query, so a GET
    // reports the current choices without changing them.
    const std::string vrn = request.method == "POST" ? body.str("vrn") : [&request] {
        const std::string* query = TSandboxRequest::Find(request.query, "vrn");
        return query ? *query : std::string();
    }();
    if (vrn.empty())
        return TSandboxReply::Error(400, "INVALID_REQUEST", "vrn is required");
    if (request.method == "POST") {
        // Every name is checked before anything is stored, so one unknown endpoint rejects the
        // whole request and leaves all choices unchanged.
        for (const TJson::TMember& member : body.members) {
            if (member.name != "vrn" && !KnownEndpoint(member.name))
                return TSandboxReply::Error(400, "INVALID_REQUEST", "Unknown endpoint " + member.name);
        }
        for (const TJson::TMember& member : body.members) {
            if (member.name != "vrn")
                SetScenario(vrn, member.name, member.value.text);
        }
    }
    TJson result = TJson::Object();
    result.set("vrn", TJson::String(vrn));
    // The reply lists only endpoints that have a choice, in kEndpoints order, so after everything
    // is cleared it holds only "vrn".
    for (const char* endpoint : kEndpoints) {
        const std::string chosen = Scenario(vrn, endpoint);
        if (!chosen.empty())
            result.set(endpoint, TJson::String(chosen));
    }
    return TSandboxReply::Json(200, result);
}

} // namespace sandbox
