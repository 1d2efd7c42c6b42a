#pragma once
// The request frame of the game server: base address, identity headers, the four request shapes the
// endpoints use, the signing secret and clock, and the transfers in flight. It knows nothing of the
// player's state or of screens; `Services` decides what a reply means.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendConfig.h"
#include "platform/Http.h"

class RequestClient {
public:
    // Form fields in the order they are sent.
    using Form = std::vector<std::pair<std::string, std::string>>;

    // One transfer: filled on the transfer thread's completion, read on the main thread once `done`.
    struct Outcome {
        bool done = false;
        bool withSession = false;  // the request carried a session token
        std::string url;
        lm::HttpResponse response;
    };

    explicit RequestClient(const BackendConfig& config);

    // ---- Addresses ----
    // Picks the development or release address as the settings say.
    void UseConfiguredAddress();
    const std::string& BaseAddress() const { return urlService; }
    // The address the server's address reply names, kept for the rest of the run.
    void UseAddress(const std::string& link);
    // base + "/" + service, then "/" + operation when there is one.
    std::string Url(const std::string& service, const std::string& operation) const;

    // ---- Identity ----
    const std::string& Session() const { return session; }
    void SetSession(std::string token) { session = std::move(token); }
    static std::string DeviceUID();
    static std::string AppVersion();
    static std::string LanguageCode();  // "es" for Spanish, "en" otherwise

    // ---- The four request shapes ----
    // POST of the form plus the device id, with version and language headers.
    lm::HttpRequest FormPost(const std::string& service, const std::string& operation, Form form) const;
    // GET of a read with the chosen card count and casino as its query.
    lm::HttpRequest Read(const std::string& service) const;
    // POST of a signed form, with identity headers only.
    lm::HttpRequest SignedPost(const std::string& service, const std::string& operation, Form form) const;
    // GET of service/operation (the address request).
    lm::HttpRequest Lookup(const std::string& service, const std::string& operation) const;
    // Any method, body and type to a full address, with the version header (the direct requests).
    lm::HttpRequest Direct(std::string method, std::string url, std::string body,
                           std::string contentType) const;

    // ---- Transfers ----
    // Traces the request (without session or signatures), counts it as pending and hands it over.
    std::shared_ptr<Outcome> Start(lm::HttpRequest request);
    // The reply is in: no longer pending, traced, remembered as the last reply.
    void Finish(const Outcome& outcome);
    // Logged when true.
    bool TooLarge(const lm::HttpResponse& response) const;
    int Pending() const { return pending; }
    const std::string& LastRequest() const { return lastRequest; }
    const std::string& LastResponse() const { return lastResponse; }

    // ---- Signing ----
    // The secret of the server `release` selects, or, when none is configured (the browser build), the
    // account's own secret from the last sign-in reply; never logged.
    const std::string& SigningSecret() const;
    void SetAccountSigningSecret(std::string secret) { accountSigningSecret = std::move(secret); }
    // Unix seconds from the device clock; tests may pin it.
    int32_t Timestamp() const;
    void SetClock(std::function<int64_t()> unixSeconds) { clock = std::move(unixSeconds); }
    // Today on the device's calendar, from the same clock.
    std::tm LocalDate() const;

    const BackendConfig& Config() const { return settings; }

private:
    lm::HttpHeaders IdentityHeaders(bool version, bool language) const;
    lm::HttpRequest Request(std::string method, std::string url, lm::HttpHeaders headers, std::string body,
                            std::string contentType) const;

    BackendConfig settings;
    std::function<int64_t()> clock;
    std::string urlService;
    std::string session;
    std::string accountSigningSecret;
    mutable std::string lastRequest;  // URL only
    std::string lastResponse;
    int pending = 0;
};
