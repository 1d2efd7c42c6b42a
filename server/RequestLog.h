#pragma once
// One JSON line per request for operators: when, what, who, how it ended and how long it took. Session
// tokens, signatures and push tokens never appear in it.
#include <cstdint>
#include <map>
#include <string>

namespace lm::server {

struct RequestRecord {
    int64_t time = 0;
    std::string method;
    std::string path;
    std::map<std::string, std::string> fields;  // form or query fields
    bool hadSession = false;
    std::string device;
    int64_t accountId = 0;
    int status = 0;
    std::string error;
    double milliseconds = 0;
};

class RequestLog {
public:
    static std::string Format(const RequestRecord& record);
    static bool IsSecretField(const std::string& name);
};

}  // namespace lm::server
