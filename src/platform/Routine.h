#pragma once
// Timed routines: C++20 coroutines run by the frame loop on the main thread.
//
//   lm::Routine GameManager::CuentaAtras() {
//       co_await lm::WaitSeconds(1.0f);   // game time: stops while timeScale is 0
//       co_await lm::WaitRealtime(0.5f);  // real time
//       co_await lm::NextFrame();
//       co_await lm::WaitUntil([this] { return !tiempoParado; });
//       co_await OtraRutina();            // runs a nested routine to its end
//   }
//   StartRoutine(CuentaAtras());          // member of RoutineOwner; runs at once up to the first wait
//
// A routine belongs to its owner (a node or a controller) and is destroyed with it. An exception that
// escapes a routine is logged and ends that routine only. A wait ends on the first frame at or after its
// end time, and never in the frame it began (WaitSeconds(0) resumes on the next frame).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/Coroutine.h"

namespace lm {

class RoutineScheduler;
struct RoutineState;

// What a suspended routine waits for; checked by the scheduler each frame.
struct WaitCondition {
    enum class Kind { None, GameTime, RealTime, NextFrame, Predicate, Child } kind = Kind::None;
    double until = 0;
    int64_t frame = 0;
    std::function<bool()> predicate;
    RoutineState* child = nullptr;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object();
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a Routine runs it as a child; the caller resumes when it ends. An exception that escapes
    // the child is raised again in the caller at the co_await.
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(coro::coroutine_handle<promise_type> parent);
    void await_resume() const;

    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

private:
    Handle handle;
    Handle awaitingParent;  // set while this routine runs as a child of a co_await
};

// Awaitables.
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitRealtime {
    float seconds;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
// With g++ 12 a temporary lambda that captures objects with destructors (a shared_ptr, a string), written
// inside the co_await expression, can be destroyed twice. Name the predicate first:
//     auto listo = [panel] { return panel->cerrado; };
//     co_await lm::WaitUntil(listo);
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// A handle to a started routine; stopping a finished or destroyed routine does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id_) : id(id_) {}
    bool Running() const;
    void Stop();
    bool Valid() const { return id != 0; }

private:
    uint64_t id = 0;
};

// Base of everything that owns routines: nodes, controllers, persistent services.
class RoutineOwner {
public:
    RoutineOwner() = default;
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;
    virtual ~RoutineOwner();

    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopAllRoutines();
    int RoutineCount() const { return routineCount; }  // live routines owned (children included)

private:
    friend class RoutineScheduler;
    int routineCount = 0;
};

// Runs every live routine; owned by the engine.
class RoutineScheduler {
public:
    static RoutineScheduler& Get();

    RoutineHandle Start(RoutineOwner* owner, Routine routine, std::string name);
    void StopOwner(RoutineOwner* owner);
    void Stop(uint64_t id);
    bool Running(uint64_t id) const;
    // Resumes every routine whose wait is over (game time, real time, frame, predicate).
    void Tick();
    size_t Count() const;
    void Clear();

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    struct Impl;

private:
    Impl* impl;
    friend struct Routine::promise_type;
    friend class Routine;
    friend struct WaitSeconds;
    friend struct WaitRealtime;
    friend struct NextFrame;
    friend struct WaitUntil;
};

}  // namespace lm
