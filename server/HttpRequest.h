#pragma once
// One HTTP request as the HTTP layer hands it to the game's handlers: read whole, within its limits.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lm::server {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::string path;    // target without the query
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string remoteAddress;  // the peer's address, as text
    int localPort = 0;
    std::vector<std::string> pathMatches;  // captures of a patterned route; [0] is the whole path

    // The first value of a header (names compare without letter case); empty when absent.
    std::string Header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (key.size() != name.size()) continue;
            bool same = true;
            for (size_t i = 0; i < key.size() && same; ++i)
                same = Lower(key[i]) == Lower(name[i]);
            if (same) return value;
        }
        return std::string();
    }

private:
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // beside the type and the length
};

}  // namespace lm::server
