#pragma once
// One logger for the whole game. Lines go to stderr (from the level set) and to every listener:
// the headless trace and tests that capture lines. Write is safe from any thread; listeners run on the
// thread that logged.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);

    template <typename... Parts>
    static void Debug(const Parts&... parts) {
        Write(LogLevel::Debug, Join(parts...));
    }
    template <typename... Parts>
    static void Info(const Parts&... parts) {
        Write(LogLevel::Info, Join(parts...));
    }
    template <typename... Parts>
    static void Warning(const Parts&... parts) {
        Write(LogLevel::Warning, Join(parts...));
    }
    template <typename... Parts>
    static void Error(const Parts&... parts) {
        Write(LogLevel::Error, Join(parts...));
    }

    // Lines below this level are not printed on stderr (listeners still get every line).
    static void SetConsoleLevel(LogLevel level);
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    template <typename... Parts>
    static std::string Join(const Parts&... parts) {
        std::ostringstream out;
        (out << ... << parts);
        return out.str();
    }
};

// Collects log lines while it lives; tests use it to assert on what was logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;  // a line of that level
    size_t Count(LogLevel level) const;
    void Clear() {
        lines.clear();
        levels.clear();
    }

private:
    int listenerId;
    std::vector<std::string> lines;
    std::vector<LogLevel> levels;
};

}  // namespace lm
