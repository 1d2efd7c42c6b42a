#pragma once
// HTTP through the browser's fetch. Transfers run in the browser; each answer is queued when it arrives
// and handed to its callback at the next Poll, on the frame loop, in the order answers arrived.
#include <cstdint>
#include <deque>
#include <map>

#include "platform/Http.h"

namespace lm::web {

class FetchHttpClient : public HttpClient {
public:
    struct Settings {
        double timeoutSeconds = 20;
        size_t maxReplyBytes = 4 * 1024 * 1024;
    };
    explicit FetchHttpClient(Settings settings);
    ~FetchHttpClient() override;

    uint64_t Send(HttpRequest request, HttpCallback done) override;
    void Cancel(uint64_t id) override;
    void Poll() override;
    size_t InFlight() const override { return pending.size() + finished.size(); }

    // Called from the page when a transfer ends (status 0 and an error text for a network failure).
    void Finished(uint64_t id, long status, std::string error, std::string body, HttpHeaders headers);
    static FetchHttpClient* Active();

private:
    Settings settings;
    std::map<uint64_t, HttpCallback> pending;
    std::deque<std::pair<HttpCallback, HttpResponse>> finished;
    uint64_t nextId = 1;
};

}  // namespace lm::web
