#pragma once
// RudderStack-style delivery: identify, track and screen calls are queued and posted as batches to
// "<data plane>/v1/batch" with the write key as basic authentication. A batch leaves when the flush
// interval has passed or the queue holds a full batch; one batch is in flight at a time. A failed post
// is retried after a growing pause, up to a bounded number of attempts, then dropped. The queue is
// bounded: when full, the oldest event is dropped. Transfers run through HttpClient, so nothing here
// ever waits on the network. What is still undelivered at exit is kept in a file and sent next run.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/AnalyticsServices.h"

namespace lm {

class AnalyticsHttpSink : public AnalyticsSink {
public:
    struct Options {
        std::string dataPlaneUrl;
        std::string writeKey;
        double flushIntervalSeconds = 10;
        size_t queueLimit = 10000;
        size_t batchSize = 30;
        int maxAttempts = 3;
        double timeoutSeconds = 10;
        double retryBaseSeconds = 2;
        bool gzip = true;  // bodies sent gzip-compressed (Content-Encoding: gzip)
        // Where undelivered events wait between runs (JSON Lines); empty: they are lost at exit.
        std::string queueFile;
    };
    explicit AnalyticsHttpSink(Options options);
    ~AnalyticsHttpSink() override;

    void Record(const AnalyticsEvent& event) override;  // takes rudderstack identify/track/screen only
    void Update() override;
    // Sends what is queued now, without waiting for the interval.
    void Flush();

    size_t Queued() const { return queue.size(); }
    size_t Dropped() const { return dropped; }
    size_t Delivered() const { return delivered; }
    bool InFlight() const { return inFlight != 0; }
    const Options& GetOptions() const { return options; }

private:
    void SendBatch();
    void LoadSavedQueue();
    void SaveQueue();
    static bool Gzip(const std::string& in, std::string& out);
    void BatchDone(long status, bool ok);
    nlohmann::json ToMessage(const AnalyticsEvent& event);
    Options options;
    std::deque<nlohmann::json> queue;
    std::vector<nlohmann::json> batch;  // the batch in flight or waiting for a retry
    uint64_t inFlight = 0;
    int attempts = 0;
    double lastFlush = 0, retryAt = -1;
    size_t dropped = 0, delivered = 0;
    uint64_t messageCounter = 0;
    std::string anonymousId, userId, runId;
};

}  // namespace lm
