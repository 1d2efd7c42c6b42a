/*
 * Replaces the network in tests: a FakeHttp installs itself as the lm::HttpClient while it lives.
 * Send only records and queues a request; the answer comes from guion in a later Poll. Cancel
 * drops the callback but keeps the entry, so InFlight still counts it until a Poll with a script
 * clears the queue.
 */
#pragma once
// An HTTP client for tests: records every request and answers through a script on the next Poll.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http.h"

class FakeHttp : public lm::HttpClient {
public:
    using Guion = std::function<lm::HttpResponse(const lm::HttpRequest&)>;

    FakeHttp() { lm::HttpClient::Set(this); }
    ~FakeHttp() override { lm::HttpClient::Set(nullptr); }

    // Without a script a request stays unanswered.
    Guion guion;
    std::vector<lm::HttpRequest> enviadas;

    uint64_t Send(lm::HttpRequest request, lm::HttpCallback done) override {
        enviadas.push_back(request);
        pendientes.push_back({++ultimo, std::move(request), std::move(done)});
        return ultimo;
    }
    void Cancel(uint64_t id) override {
        for (auto& p : pendientes)
            if (p.id == id) p.done = nullptr;
    }
    void Poll() override {
        if (!guion) return;
        // The queue is moved out first because a callback may call Send again. Such a request
        // waits for the next Poll and does not change the vector being walked.
        auto lote = std::move(pendientes);
        pendientes.clear();
        for (auto& p : lote)
            if (p.done) p.done(guion(p.request));
    }
    size_t InFlight() const override { return pendientes.size(); }

    static lm::HttpResponse Respuesta(long status, std::string body) {
        lm::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        if (status < 200 || status >= 300)
            r.error = status ? lm::HttpStatusLine(status) : "connection refused";
        return r;
    }

private:
    struct Pendiente {
        uint64_t id;
        lm::HttpRequest request;
        lm::HttpCallback done;
    };
    std::vector<Pendiente> pendientes;
    uint64_t ultimo = 0;
};
