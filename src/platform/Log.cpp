/*
 * Sends each log line to stderr and to registered listeners, from whichever thread logs it. One
 * mutex guards the console level and the listener list, and is held while printing but not while
 * listeners run. LogCapture is such a listener, registered for as long as the object lives.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace lm {

namespace {

struct LogState {
    std::mutex mutex;  // a worker thread may log while the main thread changes listeners
    LogLevel consoleLevel = LogLevel::Info;
    // Ids only count up, so a removed listener's id is not handed out again.
    int nextId = 1;
    std::vector<std::pair<int, Log::Listener>> listeners;
};

LogState& State() {
    static LogState* state = new LogState();  // outlives every static that may log while exiting
    return *state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer.
    return "info";
}

void Log::Write(LogLevel level, std::string_view line) {
    LogState& state = State();
    std::vector<std::pair<int, Log::Listener>> listeners;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The precision in %.*s bounds the print, because a string_view need not end in a zero.
        if (level >= state.consoleLevel)
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()),
                         line.data());
        if (state.listeners.empty()) return;
        // A listener may add or remove listeners (or log) while it runs, so walk a copy.
        listeners = state.listeners;
    }
    // The lock is released by now; the mutex is not recursive, so a listener that logged under it
    // would block itself. A listener removed by another thread meanwhile can still receive this
    // line from the copy.
    for (auto& entry : listeners)
        entry.second(level, line);
}

void Log::SetConsoleLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().consoleLevel = level;
}

int Log::AddListener(Listener listener) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    int id = state.nextId++;
    state.listeners.emplace_back(id, std::move(listener));
    return id;
}

// An id that is not registered is ignored.
void Log::RemoveListener(int id) {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto& listeners = State().listeners;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->first == id) {
            listeners.erase(it);
            return;
        }
    }
}

LogCapture::LogCapture() {
    // The lambda holds this, so the object must stay where it is and unregister in its destructor.
    // The line is copied because the view may not outlive the call.
    listenerId = Log::AddListener([this](LogLevel level, std::string_view line) {
        lines.emplace_back(line);
        levels.push_back(level);
    });
}

LogCapture::~LogCapture() {
    Log::RemoveListener(listenerId);
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& line : lines)
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

// Relies on lines and levels growing and being cleared together, so that index i means the same
// entry in both.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (size_t i = 0; i < lines.size(); ++i)
        if (levels[i] == level && lines[i].find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (auto l : levels)
        n += l == level ? 1 : 0;
    return n;
}

}  // namespace lm
