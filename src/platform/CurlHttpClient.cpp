/*
 * Runs HTTP transfers on one worker thread and hands the results to the thread that polls. Send
 * queues a Transfer and wakes the worker, which gives it to libcurl; FinishTransfer moves the
 * reply to the finished queue, and Poll matches it to its callback by id. The mutex guards the
 * queues, callbacks, cancelled ids, counters and stop flag, while the easy handles belong to the
 * worker. Callbacks run with the mutex released, so they may call Send or Cancel.
 */
#include "platform/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace lm {

namespace {

// Global setup has to happen once per process before any handle exists, even when several clients
// are built on different threads.
std::once_flag curlInit;

long Milliseconds(double seconds) {
    return static_cast<long>(seconds * 1000.0);
}

// Header lines arrive with their line ending, so " text/html\r\n" becomes "text/html".
std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' '))
        --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

// Holds everything libcurl keeps pointers into during a transfer: the request body, error buffer,
// header list and reply. It must stay at one address until its easy handle has left the multi
// handle.
struct CurlHttpClient::Transfer {
    uint64_t id = 0;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};
    size_t cap = 0;
    bool tooLarge = false;

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }

    // Returning fewer bytes than were offered makes libcurl abort with a write error; the flag
    // lets FinishTransfer report the size limit instead. A reply of exactly `cap` bytes still
    // passes.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->response.body.size() + bytes > self->cap) {
            self->tooLarge = true;
            return 0;  // aborts the transfer
        }
        self->response.body.append(data, bytes);
        return bytes;
    }

    // Called once per header line. Splitting at the first colon keeps later colons in the value,
    // and the blank line that ends the headers has none and is skipped.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            self->response.headers.clear();  // a new response after a redirect
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            self->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return bytes;
    }
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Settings{}) {}

CurlHttpClient::CurlHttpClient(Settings settings_) : settings(settings_) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multiHandle = curl_multi_init();
    // Started last, because the loop reads multiHandle straight away.
    worker = std::thread([this] { WorkerLoop(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // The wakeup ends the worker's poll so that it sees the flag, and the join must precede the
    // cleanup because the worker uses the handle until it exits. Callbacks still outstanding are
    // dropped without running.
    curl_multi_wakeup(static_cast<CURLM*>(multiHandle));
    if (worker.joinable()) worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(multiHandle));
}

uint64_t CurlHttpClient::Send(HttpRequest request, HttpCallback done) {
    auto transfer = std::make_unique<Transfer>();
    uint64_t id;
    {
        std::lock_guard lock(mutex);
        id = nextId++;
        transfer->id = id;
        transfer->request = std::move(request);
        transfer->cap = settings.maxReplyBytes;
        // Registered under the same lock as the queue entry, so no result can reach Poll before
        // its callback is known.
        callbacks.emplace_back(id, std::move(done));
        queued.push_back(std::move(transfer));
        ++inFlight;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multiHandle));
    return id;
}

void CurlHttpClient::Cancel(uint64_t id) {
    {
        std::lock_guard lock(mutex);
        // Ids that are unknown or already delivered are ignored; otherwise they would stay in
        // `cancelled`, since only Poll removes them. A transfer that has finished but not been
        // polled can still be cancelled.
        bool known = std::any_of(callbacks.begin(), callbacks.end(), [id](auto& c) { return c.first == id; });
        if (!known) return;
        cancelled.insert(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multiHandle));
}

void CurlHttpClient::Poll() {
    std::deque<Finished> ready;
    {
        std::lock_guard lock(mutex);
        // Taking the whole queue at once leaves transfers that finish during the callbacks for the
        // next Poll.
        ready.swap(finished);
    }
    for (auto& item : ready) {
        HttpCallback callback;
        bool skip = false;
        {
            // Locked anew for each item, so a callback can cancel a later item of the same batch.
            // The count drops before the callback runs, so InFlight() no longer includes this
            // request there.
            std::lock_guard lock(mutex);
            auto it =
                std::find_if(callbacks.begin(), callbacks.end(), [&](auto& c) { return c.first == item.id; });
            if (it != callbacks.end()) {
                callback = std::move(it->second);
                callbacks.erase(it);
            }
            skip = cancelled.erase(item.id) > 0;
            --inFlight;
        }
        if (!skip && callback) callback(item.response);
    }
}

size_t CurlHttpClient::InFlight() const {
    std::lock_guard lock(mutex);
    return inFlight;
}

bool CurlHttpClient::WaitForCompletion(double seconds) {
    std::unique_lock lock(mutex);
    // The predicate returns at once if a result is already waiting and ignores spurious wakeups.
    // Results stay queued for Poll.
    return finishedSignal.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [this] { return !finished.empty(); });
}

// Returns false when libcurl refuses the handle. By then FinishTransfer has freed the transfer and
// queued an error, so the caller must not touch it.
bool CurlHttpClient::StartTransfer(void* multi, std::unique_ptr<Transfer> transfer) {
    Transfer* t = transfer.release();  // owned by the easy handle's private pointer until it finishes
    t->easy = curl_easy_init();
    CURL* easy = t->easy;
    const HttpRequest& request = t->request;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    // Keeps libcurl from using signals for timeouts, which do not suit a multithreaded program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, settings.maxRedirects);
    // The second list covers redirects, so a redirect to another scheme fails.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : settings.timeoutSeconds;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(timeout));
    // Connecting never gets longer than the whole request: with the defaults it has 10 of 20
    // seconds, and a 5-second request allows 5.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     Milliseconds(std::min(timeout, settings.connectTimeoutSeconds)));
    // Lets libcurl refuse a reply whose declared length is over the cap; OnBody catches those that
    // declare none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);

    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // The explicit size lets a body contain zero bytes. libcurl does not copy the body, so it
        // has to stay in the Transfer. Setting it selects POST, and for methods such as PUT only
        // the verb is then replaced.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    for (auto& [name, value] : request.headers)
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    if (!request.contentType.empty())
        t->headerList = curl_slist_append(t->headerList, ("Content-Type: " + request.contentType).c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi), easy) != CURLM_OK) {
        FinishTransfer(multi, t, CURLE_FAILED_INIT);
        return false;
    }
    return true;
}

// Takes ownership of `t` and frees it on return, after the handle has been detached from the multi
// handle.
void CurlHttpClient::FinishTransfer(void* multi, Transfer* t, int curlCode) {
    std::unique_ptr<Transfer> owned(t);
    curl_multi_remove_handle(static_cast<CURLM*>(multi), t->easy);
    HttpResponse& response = t->response;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    // Tested first because an abort from OnBody arrives as an ordinary write error. The HTTP
    // status is kept, but the partial body is dropped.
    if (t->tooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        response.error = "reply larger than " + std::to_string(t->cap) + " bytes";
        response.body.clear();
    } else if (curlCode != CURLE_OK) {
        // Status 0 marks a failure of the transfer itself. A reply such as 404 takes the next
        // branch and keeps its status and body alongside the error.
        response.status = 0;
        response.error = t->errorText[0] ? std::string(t->errorText)
                                         : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    } else if (status < 200 || status >= 300) {
        response.error = HttpStatusLine(status);
    }
    {
        std::lock_guard lock(mutex);
        finished.push_back({t->id, std::move(response)});
    }
    finishedSignal.notify_all();
}

void CurlHttpClient::WorkerLoop() {
    auto* multi = static_cast<CURLM*>(multiHandle);
    // Only the worker touches this map, so it needs no lock.
    std::map<uint64_t, Transfer*> running;
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> starting;
        std::vector<uint64_t> toCancel;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            starting.swap(queued);
            // Copied, not cleared: Poll needs the ids to suppress the callbacks. An id seen again
            // on a later round is no longer in `running` and is passed over.
            for (uint64_t id : cancelled)
                toCancel.push_back(id);
        }
        for (auto& transfer : starting) {
            uint64_t id = transfer->id;
            if (std::find(toCancel.begin(), toCancel.end(), id) != toCancel.end()) {
                std::lock_guard lock(mutex);
                // Never started, yet still reported as finished, so that Poll can discard the
                // callback and lower the in-flight count.
                finished.push_back({id, HttpResponse{0, "cancelled", {}, {}}});
                finishedSignal.notify_all();
                continue;
            }
            // Saved before the move, and recorded only on success because a failed start has
            // already freed it.
            Transfer* raw = transfer.get();
            if (StartTransfer(multi, std::move(transfer))) running[id] = raw;
        }
        for (uint64_t id : toCancel) {
            auto it = running.find(id);
            if (it == running.end()) continue;
            Transfer* t = it->second;
            running.erase(it);
            FinishTransfer(multi, t, CURLE_ABORTED_BY_CALLBACK);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Copied out now because removing the easy handle in FinishTransfer invalidates `msg`.
            CURLcode code = msg->data.result;
            if (!t) continue;
            running.erase(t->id);
            FinishTransfer(multi, t, code);
        }
        // Sleeps until there is socket activity, a wakeup or a second has passed. A wakeup sent
        // just before this call makes it return at once, so a new request is not left waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // On shutdown, running transfers are detached and freed without posting results; queued ones
    // are freed with the queue.
    for (auto& [id, t] : running) {
        curl_multi_remove_handle(multi, t->easy);
        delete t;
    }
}

}  // namespace lm
