// Controls for the redirect URIs registered with the applications and for many test businesses.
#include "SandboxService.h"

namespace sandbox {

namespace {

const int kMostTestUsers = 10000;

TJson RedirectUrisJson(const std::vector<std::string>& uris)
{
    TJson list = TJson::Array();
    for (const std::string& uri : uris)
        list.push(TJson::String(uri));
    TJson result = TJson::Object();
    result.set("redirectUris", std::move(list));
    return result;
}

} // namespace

TJson TestUsersJson(const std::vector<TSandboxService::TBulkUser>& made)
{
    TJson users = TJson::Array();
    for (const TSandboxService::TBulkUser& entry : made) {
        TJson item = TJson::Object();
        item.set("userId", TJson::String(entry.user.userId));
        item.set("password", TJson::String(entry.user.password));
        item.set("vrn", TJson::String(entry.user.vrn));
        item.set("name", TJson::String(entry.user.organisationName));
        item.set("profile", TJson::String(entry.profile));
        users.push(std::move(item));
    }
    TJson result = TJson::Object();
    result.set("users", std::move(users));
    return result;
}

std::optional<TSandboxReply>
TSandboxService::PracticeControl(const std::string& what, const TSandboxRequest& request, const TJson& body)
{
    if (what == "redirect-uris" && request.method == "GET")
        return TSandboxReply::Json(200, RedirectUrisJson(RedirectUris()));
    if (what == "redirect-uris" && request.method == "POST") {
        std::string error;
        if (!RegisterRedirectUri(body.str("uri"), &error))
            return TSandboxReply::Error(400, "INVALID_REQUEST", error);
        return TSandboxReply::Json(200, RedirectUrisJson(RedirectUris()));
    }
    if (what == "test-users" && request.method == "POST") {
        const int count = std::atoi(body.str("count").c_str());
        if (count < 1 || count > kMostTestUsers)
            return TSandboxReply::Error(400, "INVALID_REQUEST",
                                        "count must be from 1 to " + std::to_string(kMostTestUsers));
        return TSandboxReply::Json(200, TestUsersJson(CreateTestOrganisations(count)));
    }
    return std::nullopt;
}

} // namespace sandbox
