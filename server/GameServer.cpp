#include "server/GameServer.h"

#include <sys/socket.h>

#include <chrono>

#include "server/AccountHandlers.h"
#include "server/ApiError.h"
#include "server/ImageSearch.h"
#include "server/MatchHandlers.h"
#include "server/RankingHandlers.h"
#include "server/RequestLog.h"
#include "server/RewardHandlers.h"
#include "server/SocialHandlers.h"

namespace lm::server {

using nlohmann::json;

namespace {

std::string QueryOf(const std::string& target) {
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

bool IsFormBody(const httplib::Request& request) {
    const std::string type = request.get_header_value("Content-Type");
    return type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

}  // namespace

GameServer::GameServer(ServerSettings settings, GameRules rules, Storage& storage)
    : context_(std::move(settings), std::move(rules), storage),
      limiter_(context_.Settings().requestsPerSecondPerDevice, context_.Settings().requestBurstPerDevice) {
    const int threads = std::max(1, context_.Settings().threads);
    http_.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Each worker may hold one reading transaction.
    context_.Store().OpenReaders(threads);
    // The socket is kept so that its connection queue can be lengthened once it listens: players who all
    // connect at once must wait in the queue, not be turned away.
    http_.set_socket_options([this](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = socket;
    });
    http_.set_tcp_nodelay(true);
    http_.set_payload_max_length(context_.Settings().maxBodyBytes);
    http_.set_keep_alive_max_count(1000);
    http_.set_keep_alive_timeout(2);
    http_.set_read_timeout(10);
    http_.set_write_timeout(10);
    http_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;  // a handler's own refusal
        const int code = response.status;
        const std::string error = code == 413   ? "body_too_large"
                                  : code == 404 ? "no_such_endpoint"
                                                : "http_error";
        ApiError refusal(code, error, code == 413 ? "the request body is too large" : "request refused");
        response.set_content(refusal.Body().dump(), "application/json");
    });

    // The handler groups live as long as the server: the routes call into them.
    accounts_ = std::make_unique<AccountHandlers>(context_);
    matches_ = std::make_unique<MatchHandlers>(context_);
    rewards_ = std::make_unique<RewardHandlers>(context_);
    rankings_ = std::make_unique<RankingHandlers>(context_);
    social_ = std::make_unique<SocialHandlers>(context_);
    imageSearch_ = std::make_unique<ImageSearch>(context_);
    accounts_->Register(*this);
    matches_->Register(*this);
    rewards_->Register(*this);
    rankings_->Register(*this);
    social_->Register(*this);
    imageSearch_->Register(*this);
    Route("GET", "/healthz", Access::kStateless, [this](Call&) {
        return json{{"status", context_.Store().CheckIntegrity() ? "ok" : "degraded"}};
    });
}

GameServer::~GameServer() {
    Stop();
}

int GameServer::Bind() {
    const auto& settings = context_.Settings();
    if (settings.port == 0) {
        port_ = http_.bind_to_any_port(settings.host);
    } else {
        port_ = http_.bind_to_port(settings.host, settings.port) ? settings.port : -1;
    }
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + settings.host + ":" + std::to_string(settings.port));
    // The library listens with a queue of a few connections; listening again on the same socket lengthens
    // it, so that a crowd connecting at once waits instead of losing handshakes and retrying a second later.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return port_;
}

void GameServer::Serve() {
    http_.listen_after_bind();
}

void GameServer::Stop() {
    if (http_.is_running()) http_.stop();
}

void GameServer::Route(const std::string& method, const std::string& path, Access access, Handler handler) {
    auto wrapped = [this, access, handler = std::move(handler)](const httplib::Request& request,
                                                                httplib::Response& response) {
        Handle(request, response, access, handler);
    };
    if (method == "GET") http_.Get(path, wrapped);
    if (method == "POST") http_.Post(path, wrapped);
    if (method == "PUT") http_.Put(path, wrapped);
}

double GameServer::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

json GameServer::RunInTransaction(Call& call, Access access, RequestRecord& record, const Handler& handler,
                                  bool writing) {
    auto transaction = writing ? context_.Store().Begin() : context_.Store().BeginReading();
    call.tx = transaction.get();
    if (access != Access::kPublic) {
        call.account = context_.Authenticate(*transaction, call.request.get_header_value("x-session"));
        record.accountId = call.account->id;
    }
    json reply = handler(call);
    transaction->Commit();
    call.tx = nullptr;
    return reply;
}

void GameServer::Handle(const httplib::Request& request, httplib::Response& response, Access access,
                        const Handler& handler) {
    const double started = SteadySeconds();
    RequestRecord record;
    record.time = context_.Now();
    record.method = request.method;
    record.path = request.path;
    record.hadSession = !request.get_header_value("x-session").empty();
    json reply;
    int code = 200;
    Call call{request, RequestFields(), request.get_header_value("x-uuid"), nullptr, std::nullopt};
    try {
        if (request.method == "GET" || !IsFormBody(request)) {
            call.fields = RequestFields::FromUrlEncoded(QueryOf(request.target));
        } else {
            call.fields = RequestFields::FromUrlEncoded(request.body);
        }
        record.fields = call.fields.All();
        if (call.device.empty() && call.fields.Has("uuid")) call.device = call.fields.Text("uuid", 128);
        if (call.device.size() > 128 || !RequestFields::IsCleanText(call.device)) {
            throw ApiError(status::kInvalid, "invalid_device", "the device identifier is not valid");
        }
        record.device = call.device;
        const std::string limitKey = call.device.empty() ? "addr:" + request.remote_addr : call.device;
        if (!limiter_.Allow(limitKey, SteadySeconds())) {
            throw ApiError(status::kTooMany, "rate_limited", "too many requests from this device; slow down");
        }
        if (access == Access::kStateless) {
            reply = handler(call);
        } else if (access == Access::kSessionReading) {
            try {
                reply = RunInTransaction(call, access, record, handler, false);
            } catch (const WriteNeeded&) {
                call.account.reset();
                call.rawBody.clear();
                reply = RunInTransaction(call, access, record, handler, true);
            }
        } else {
            reply = RunInTransaction(call, access, record, handler, true);
        }
        code = call.status;
        if (code != 200) record.error = reply.value("error", std::string());
    } catch (const ApiError& refusal) {
        code = refusal.status;
        reply = refusal.Body();
        record.error = refusal.code;
    } catch (const json::exception& error) {
        code = status::kInvalid;
        reply = ApiError(code, "malformed_body", "the request body could not be read").Body();
        record.error = error.what();
    } catch (const std::exception& error) {
        code = 500;
        reply = ApiError(code, "internal", "the server could not complete the request").Body();
        record.error = error.what();
    }
    response.status = code;
    if (code == 200 && !call.rawBody.empty()) {
        response.set_content(call.rawBody, call.contentType);
    } else {
        response.set_content(reply.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
    }
    record.status = code;
    record.milliseconds = (SteadySeconds() - started) * 1000;
    if (context_.Settings().requestLog) context_.Settings().requestLog(RequestLog::Format(record));
}

}  // namespace lm::server
