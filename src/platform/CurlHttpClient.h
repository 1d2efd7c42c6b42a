#pragma once
// The real HTTP(S) client: libcurl's multi interface driven by one worker thread. Send() may be called
// from the main thread at any time; finished transfers wait in a queue until Poll() runs their callbacks
// on the calling thread, in the order the transfers finished. Redirects are followed and TLS
// certificates and host names are verified.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/Http.h"

namespace lm {

class CurlHttpClient : public HttpClient {
public:
    struct Settings {
        double timeoutSeconds = 20;  // used when a request gives no timeout of its own
        double connectTimeoutSeconds = 10;
        size_t maxReplyBytes = 8 * 1024 * 1024;  // a longer reply fails with an error
        long maxRedirects = 8;
    };

    CurlHttpClient();
    explicit CurlHttpClient(Settings settings);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    uint64_t Send(HttpRequest request, HttpCallback done) override;
    void Cancel(uint64_t id) override;
    void Poll() override;
    size_t InFlight() const override;

    // Blocks until a finished transfer waits for Poll(), or `seconds` pass. For tools and tests that
    // have no frame loop; true when something is waiting.
    bool WaitForCompletion(double seconds);

    const Settings& GetSettings() const { return settings; }

private:
    struct Transfer;
    struct Finished {
        uint64_t id;
        HttpResponse response;
    };
    void WorkerLoop();
    bool StartTransfer(void* multi, std::unique_ptr<Transfer> transfer);
    void FinishTransfer(void* multi, Transfer* transfer, int curlCode);

    Settings settings;
    mutable std::mutex mutex;
    std::condition_variable finishedSignal;
    std::deque<std::unique_ptr<Transfer>> queued;  // waiting for the worker
    std::set<uint64_t> cancelled;                  // ids whose callbacks must not run
    std::deque<Finished> finished;                 // waiting for Poll()
    std::vector<std::pair<uint64_t, HttpCallback>> callbacks;
    uint64_t nextId = 1;
    size_t inFlight = 0;
    bool stopping = false;
    void* multiHandle = nullptr;
    std::thread worker;
};

}  // namespace lm
