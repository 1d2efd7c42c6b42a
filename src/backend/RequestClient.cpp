/*
 * Builds HTTP requests for the server and follows each from sending to reply. The builders combine
 * an address, identity headers and a body; all but Direct start from urlService, so
 * UseConfiguredAddress or UseAddress must come first. Start sends a request and returns an Outcome
 * that the client's callback fills and marks done. Finish then takes that Outcome, lowers the
 * pending count and keeps the body as lastResponse.
 */
#include "backend/RequestClient.h"

#include "backend/PreferenceKeys.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Trace.h"

using lm::Json;
using lm::Log;

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

// The trace sees requests without the session token or any signature.
Json RedactedHeaders(const lm::HttpHeaders& headers) {
    Json out = Json::object();
    // The name is compared exactly, in the lower-case spelling IdentityHeaders writes.
    for (auto& [name, value] : headers)
        out[name] = name == "x-session" ? std::string("<redacted>") : value;
    return out;
}

std::string RedactedBody(const std::string& body) {
    std::string out = body;
    size_t at = 0;
    while ((at = out.find("signature=", at)) != std::string::npos) {
        // A match counts only at the start of the body or just after '&', so old_signature=1 is
        // left alone. The 10 is the length of "signature=".
        if (at > 0 && out[at - 1] != '&') {
            at += 10;
            continue;
        }
        size_t valueStart = at + 10;
        // The value runs to the next '&' or the end. In a=1&signature=xyz&b=2 the match is at 4
        // and the value spans 14 to 17, giving a=1&signature=<redacted>&b=2.
        size_t valueEnd = out.find('&', valueStart);
        if (valueEnd == std::string::npos) valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "<redacted>");
        // The search resumes at the replacement text, which cannot match again, so the loop moves
        // forward.
        at = valueStart;
    }
    return out;
}

}  // namespace

RequestClient::RequestClient(const BackendConfig& config) : settings(config) {
    // A clock from the settings replaces system time for both Timestamp and LocalDate; it must
    // return Unix seconds.
    clock = settings.unixClock ? settings.unixClock : [] { return static_cast<int64_t>(std::time(nullptr)); };
}

void RequestClient::UseConfiguredAddress() {
    urlService = settings.release ? settings.urlRELEASE : settings.urlDEV;
    if (urlService.empty()) Log::Error("Services: no server address is configured for this mode");
}

void RequestClient::UseAddress(const std::string& link) {
    // Also stored under the current mode, so a later UseConfiguredAddress returns to this address
    // and not the one first configured.
    urlService = link;
    (settings.release ? settings.urlRELEASE : settings.urlDEV) = link;
}

std::string RequestClient::Url(const std::string& service, const std::string& operation) const {
    std::string url = urlService + "/" + service;
    if (!operation.empty()) url += "/" + operation;
    return url;
}

std::string RequestClient::DeviceUID() {
    return lm::Device::UniqueIdentifier();
}
std::string RequestClient::AppVersion() {
    return lm::Device::AppVersion();
}
std::string RequestClient::LanguageCode() {
    return lm::Device::SystemLanguage() == "Spanish" ? "es" : "en";
}

lm::HttpHeaders RequestClient::IdentityHeaders(bool version, bool language) const {
    lm::HttpHeaders headers;
    // Without a session the header is left out altogether, not sent blank.
    if (!session.empty()) headers.emplace_back("x-session", session);
    headers.emplace_back("x-uuid", DeviceUID());
    if (version) headers.emplace_back("x-version", AppVersion());
    headers.emplace_back("User-Agent", "Android");
    if (language) headers.emplace_back("x-language", LanguageCode());
    return headers;
}

lm::HttpRequest RequestClient::Request(std::string method, std::string url, lm::HttpHeaders headers,
                                       std::string body, std::string contentType) const {
    lm::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    request.timeoutSeconds = settings.httpTimeoutSeconds;
    return request;
}

lm::HttpRequest RequestClient::FormPost(const std::string& service, const std::string& operation,
                                        Form form) const {
    // The uuid goes in the form as well as in the x-uuid header. The form is a by-value copy, so
    // the caller's own is untouched.
    form.emplace_back("uuid", DeviceUID());
    // Set when the request is built, so lastRequest names the latest one built here even if it is
    // not sent.
    lastRequest = Url(service, operation);
    return Request("POST", lastRequest, IdentityHeaders(true, true), lm::FormBody(form), kFormType);
}

lm::HttpRequest RequestClient::Read(const std::string& service) const {
    // Both values are read from the preferences at each call; 2 and 3 give ?cards=2&casino_id=3.
    lastRequest = urlService + "/" + service + "?cards=" + std::to_string(pref::numeroCartones.Get()) +
                  "&casino_id=" + std::to_string(pref::casinoElegido.Get());
    return Request("GET", lastRequest, IdentityHeaders(true, false), {}, {});
}

lm::HttpRequest RequestClient::SignedPost(const std::string& service, const std::string& operation,
                                          Form form) const {
    // Nothing is signed here: the form goes out exactly as given, without the uuid field FormPost
    // adds, so a signature must already be in it.
    lastRequest = Url(service, operation);
    return Request("POST", lastRequest, IdentityHeaders(false, false), lm::FormBody(form), kFormType);
}

lm::HttpRequest RequestClient::Lookup(const std::string& service, const std::string& operation) const {
    lastRequest = urlService + "/" + service + "/" + operation;
    return Request("GET", lastRequest, IdentityHeaders(true, false), {}, {});
}

lm::HttpRequest RequestClient::Direct(std::string method, std::string url, std::string body,
                                      std::string contentType) const {
    // The url is used whole, without urlService, and lastRequest keeps its earlier value.
    return Request(std::move(method), std::move(url), IdentityHeaders(true, false), std::move(body),
                   std::move(contentType));
}

std::shared_ptr<RequestClient::Outcome> RequestClient::Start(lm::HttpRequest request) {
    // Tracing comes before Send because the request is moved into it.
    if (lm::Trace::Enabled())
        lm::Trace::Emit("http", {{"dir", "request"},
                                 {"method", request.method},
                                 {"url", request.url},
                                 {"headers", RedactedHeaders(request.headers)},
                                 {"body", RedactedBody(request.body)}});
    // The callback shares ownership and captures no client pointer, so a late reply still has
    // somewhere to write if the caller has dropped its Outcome.
    auto outcome = std::make_shared<Outcome>();
    outcome->url = request.url;
    // Records whether a session existed at sending, since it may change before the reply comes.
    outcome->withSession = !session.empty();
    ++pending;
    lm::HttpClient::Get().Send(std::move(request), [outcome](const lm::HttpResponse& response) {
        outcome->response = response;
        outcome->done = true;
    });
    return outcome;
}

void RequestClient::Finish(const Outcome& outcome) {
    // Balances the increment in Start, so each Outcome must be finished exactly once or the count
    // drifts.
    --pending;
    lastResponse = outcome.response.body;
    if (lm::Trace::Enabled())
        lm::Trace::Emit("http", {{"dir", "reply"},
                                 {"url", outcome.url},
                                 {"status", outcome.response.status},
                                 {"error", outcome.response.error}});
}

bool RequestClient::TooLarge(const lm::HttpResponse& response) const {
    // The limit itself is accepted: with 1000, a body of 1000 bytes passes and 1001 is refused.
    if (response.body.size() <= settings.maxReplyBytes) return false;
    Log::Error("Services: reply of ", response.body.size(), " bytes refused");
    return true;
}

const std::string& RequestClient::SigningSecret() const {
    // The secret configured for the current mode wins; the account's is used only when that one is
    // empty.
    const std::string& configured = settings.release ? settings.secretRELEASE : settings.secretDEV;
    return configured.empty() ? accountSigningSecret : configured;
}

int32_t RequestClient::Timestamp() const {
    return static_cast<int32_t>(clock());
}

std::tm RequestClient::LocalDate() const {
    std::time_t now = static_cast<std::time_t>(clock());
    std::tm local{};
    // Fills the local struct instead of the shared buffer localtime uses. The result is in the
    // device's time zone, with tm_year counted from 1900 and tm_mon from 0.
    localtime_r(&now, &local);
    return local;
}
