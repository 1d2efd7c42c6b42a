/*
 * Runs coroutines as routines driven by the game's clocks and frame count. Start registers a
 * routine and runs it at once to its first wait; awaiting a wait object records the condition in
 * the routine's state, and Tick resumes the routine once that condition is due. Awaiting another
 * routine makes it a child, whose normal end resumes the parent directly. Finished states stay in
 * the list until Compact runs with no tick or routine code on the stack, so state pointers and
 * list indexes hold until then.
 */
#include "platform/Routine.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/Time.h"

namespace lm {

// Bookkeeping for one registered coroutine. It owns the coroutine frame from Register until
// Finish, which sets the handle to null. The scheduler holds it by unique_ptr, so its address
// stays the same when the list grows.
struct RoutineState {
    uint64_t id = 0;
    RoutineOwner* owner = nullptr;
    Routine::Handle handle;
    std::string name;
    WaitCondition wait;
    RoutineState* parent = nullptr;  // the routine whose co_await runs this one
    int64_t suspendedFrame = -1;     // a wait never ends in the frame it began
    bool running = false;
    bool killed = false;  // stopped while its code was on the stack; finished once it suspends
    bool done = false;
    std::exception_ptr error;         // escaped a child routine; raised again in the parent
    std::exception_ptr pendingError;  // handed over by a finished child
};

namespace {
// Float seconds (1.5f, 0.1f) meet a double clock: a wait is over once the clock is within float
// rounding of its end, so 0.1f at 0.1 s steps ends on the first step, never on a later one.
double WaitTolerance(float seconds) {
    // For 0.1 this is 1.1e-6 s, well above the 1.5e-9 by which 0.1f exceeds 0.1. The part that
    // grows with the wait covers long ones, where floats are spaced further apart.
    return 1e-6 + static_cast<double>(seconds) * 1e-6;
}

std::string DisplayName(const RoutineState* st) {
    return st && !st->name.empty() ? st->name : std::string("(unnamed)");
}

std::string ExceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

struct RoutineScheduler::Impl {
    std::vector<std::unique_ptr<RoutineState>> states;
    // Holds unfinished states only, since Finish erases the entry. A routine stopped while running
    // therefore still counts as running until it suspends.
    std::unordered_map<uint64_t, RoutineState*> byId;
    uint64_t nextId = 1;
    int tickDepth = 0;
    size_t live = 0;

    // Takes over the coroutine handle and stores the state in its promise, where the awaitables
    // look it up. The owner's count goes up here and comes down once, in either Finish or Kill.
    RoutineState* Register(RoutineOwner* owner, Routine::Handle handle, std::string name) {
        auto state = std::make_unique<RoutineState>();
        RoutineState* st = state.get();
        st->id = nextId++;
        st->owner = owner;
        st->handle = handle;
        st->name = std::move(name);
        handle.promise().state = st;
        if (owner) ++owner->routineCount;
        ++live;
        byId[st->id] = st;
        states.push_back(std::move(state));
        return st;
    }

    void Finish(RoutineState* st) {
        if (st->done) return;
        // Set before anything else: destroying the frame runs the destructors of the coroutine's
        // locals, and if one of them stops this routine again, that call must return at once.
        st->done = true;
        if (st->wait.kind == WaitCondition::Kind::Child && st->wait.child) Kill(st->wait.child);
        Routine::Handle h = st->handle;
        st->handle = nullptr;
        byId.erase(st->id);
        if (st->owner) --st->owner->routineCount;
        --live;
        // Last, so that the id, the owner's count and the live total are already up to date when
        // those destructors run.
        if (h) h.destroy();
    }

    void Kill(RoutineState* st) {
        if (st->done) return;
        // A coroutine must not be destroyed while it is executing, so it is only marked, and
        // Resume finishes it once control comes back. With the owner set to null, neither a second
        // Kill nor Finish lowers the count again.
        if (st->running) {
            st->killed = true;
            // The owner may be on its way out (its destructor stops its routines): forget it now.
            if (st->owner) --st->owner->routineCount;
            st->owner = nullptr;
            return;
        }
        Finish(st);
    }

    void Resume(RoutineState* st) {
        // Cleared before resuming, because the code about to run may record its next wait here.
        st->wait = WaitCondition();
        st->running = true;
        ++tickDepth;  // no compaction while routine code is on the stack
        st->handle.resume();
        --tickDepth;
        st->running = false;
        // A stopped routine ends here even if it ran to its end, and its parent is not resumed.
        if (st->killed) {
            Finish(st);
            return;
        }
        if (!st->handle.done()) return;
        RoutineState* parent = st->parent;
        Finish(st);
        // A parent still marked running is inside its own await_suspend, which deals with the
        // finished child itself. Otherwise the parent continues within this call, so nested
        // routines can all end in one tick. The child's state is still readable after Finish
        // because only Compact frees it.
        if (parent && !parent->done && !parent->running && parent->wait.kind == WaitCondition::Kind::Child &&
            parent->wait.child == st) {
            parent->wait.child = nullptr;
            parent->pendingError = st->error;
            Resume(parent);
        }
    }

    bool Due(RoutineState* st, int64_t frame) {
        // A wait begun in frame 10 cannot end before a tick in frame 11, even for zero seconds or
        // a predicate that is already true.
        if (st->suspendedFrame >= frame) return false;
        const WaitCondition& w = st->wait;
        switch (w.kind) {
            case WaitCondition::Kind::GameTime:
                return Time::Now() >= w.until;
            case WaitCondition::Kind::RealTime:
                return Time::RealtimeSinceStartup() >= w.until;
            case WaitCondition::Kind::NextFrame:
                return frame >= w.frame;
            case WaitCondition::Kind::Predicate: {
                try {
                    return w.predicate();
                } catch (...) {
                    Log::Error("Routine \"", DisplayName(st), "\" stopped: its wait condition threw: ",
                               ExceptionText(std::current_exception()));
                    Kill(st);
                    return false;
                }
            }
            // Not due by polling: a parent is resumed by its child's end.
            case WaitCondition::Kind::Child:
            case WaitCondition::Kind::None:
                return false;
        }
        return false;
    }

    void Compact() {
        // Callers further up the stack still hold state pointers and, in Tick, a position in the
        // list. The outermost Tick compacts once it is done.
        if (tickDepth > 0) return;
        size_t out = 0;
        for (size_t i = 0; i < states.size(); ++i)
            if (!states[i]->done) states[out++] = std::move(states[i]);
        states.resize(out);
    }
};

// ---- Routine -------------------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() {
    return Routine(Handle::from_promise(*this));
}

// With a parent the exception is stored for it and not logged here; a routine without one has
// nobody to receive it, so it goes to the log.
void Routine::promise_type::unhandled_exception() noexcept {
    if (state && state->parent) {
        state->error = std::current_exception();  // the awaiting routine sees it at its co_await
        return;
    }
    Log::Error("Routine \"", DisplayName(state),
               "\" stopped by an exception: ", ExceptionText(std::current_exception()));
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

// Runs the child at once, under the parent's owner and name, while the parent is still marked
// running. Returning false lets the parent carry on without suspending; returning true leaves it
// suspended until the child's end resumes it or it is destroyed.
bool Routine::await_suspend(coro::coroutine_handle<promise_type> parent) {
    RoutineState* ps = parent.promise().state;
    awaitingParent = parent;
    auto& impl = *RoutineScheduler::Get().impl;
    if (ps && ps->killed) {
        // Stopped already (its owner is gone): the child never starts, and the parent suspends to be
        // destroyed.
        if (Handle h = Release()) h.destroy();
        return true;
    }
    RoutineState* child = impl.Register(ps ? ps->owner : nullptr, Release(), ps ? ps->name : std::string());
    child->parent = ps;
    impl.Resume(child);
    if (ps && ps->killed) {
        // The parent's wait does not name this child yet, so finishing the parent would not stop
        // it; it has to be killed here.
        impl.Kill(child);
        return true;  // the owner went away meanwhile: suspend and be destroyed
    }
    if (child->done) {
        // Resume passed over the running parent, so the child's error is handed over here for
        // await_resume to raise.
        if (ps) ps->pendingError = child->error;
        return false;  // the child ended without waiting: carry on at once
    }
    if (ps) {
        ps->wait.kind = WaitCondition::Kind::Child;
        ps->wait.child = child;
        ps->suspendedFrame = Time::FrameCount();
    }
    return true;
}

void Routine::await_resume() const {
    if (!awaitingParent) return;
    RoutineState* ps = awaitingParent.promise().state;
    if (ps && ps->pendingError) {
        std::exception_ptr error = ps->pendingError;
        // Cleared before the throw, so a parent that catches the error does not get it again at
        // its next co_await.
        ps->pendingError = nullptr;
        std::rethrow_exception(error);
    }
}

// ---- Awaitables ----------------------------------------------------------------------------------

void WaitSeconds::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    RoutineState* st = h.promise().state;
    st->wait.kind = WaitCondition::Kind::GameTime;
    // A wait of 1.5 s begun at 10 ends at 11.4999975, that is 11.5 less a tolerance of 2.5e-6.
    st->wait.until = Time::Now() + seconds - WaitTolerance(seconds);
    st->suspendedFrame = Time::FrameCount();
}

void WaitRealtime::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    RoutineState* st = h.promise().state;
    st->wait.kind = WaitCondition::Kind::RealTime;
    st->wait.until = Time::RealtimeSinceStartup() + seconds - WaitTolerance(seconds);
    st->suspendedFrame = Time::FrameCount();
}

void NextFrame::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    RoutineState* st = h.promise().state;
    st->wait.kind = WaitCondition::Kind::NextFrame;
    st->wait.frame = Time::FrameCount() + 1;
    st->suspendedFrame = Time::FrameCount();
}

void WaitUntil::await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
    RoutineState* st = h.promise().state;
    st->wait.kind = WaitCondition::Kind::Predicate;
    // Moved into the state, where Due calls it on each tick until it returns true.
    st->wait.predicate = std::move(predicate);
    st->suspendedFrame = Time::FrameCount();
}

// ---- Handles and owners --------------------------------------------------------------------------

bool RoutineHandle::Running() const {
    // An id of 0 marks an empty handle; the scheduler numbers routines from 1.
    return id != 0 && RoutineScheduler::Get().Running(id);
}

void RoutineHandle::Stop() {
    if (id != 0) RoutineScheduler::Get().Stop(id);
}

RoutineOwner::~RoutineOwner() {
    // The count includes child routines, which inherit the owner. At zero the scheduler is not
    // called at all.
    if (routineCount > 0) RoutineScheduler::Get().StopOwner(this);
}

RoutineHandle RoutineOwner::StartRoutine(Routine routine, std::string name) {
    return RoutineScheduler::Get().Start(this, std::move(routine), std::move(name));
}

void RoutineOwner::StopAllRoutines() {
    if (routineCount > 0) RoutineScheduler::Get().StopOwner(this);
}

// ---- Scheduler -----------------------------------------------------------------------------------

RoutineScheduler& RoutineScheduler::Get() {
    // Never destroyed: owners that die during static destruction still find it.
    static RoutineScheduler* scheduler = new RoutineScheduler();
    return *scheduler;
}

RoutineScheduler::RoutineScheduler() : impl(new Impl()) {}

RoutineScheduler::~RoutineScheduler() {
    Clear();
    delete impl;
}

RoutineHandle RoutineScheduler::Start(RoutineOwner* owner, Routine routine, std::string name) {
    Routine::Handle h = routine.Release();
    if (!h) return RoutineHandle();
    RoutineState* st = impl->Register(owner, h, std::move(name));
    // Copied before the routine runs. If it ends without waiting, the handle carries an id that is
    // no longer registered and so reports not running.
    uint64_t id = st->id;
    impl->Resume(st);  // runs at once up to its first wait
    return RoutineHandle(id);
}

void RoutineScheduler::StopOwner(RoutineOwner* owner) {
    auto& states = impl->states;
    // Goes by index and reads the size on each pass, because a destructor run by Kill may start
    // routines and grow the list. Kill lowers the count even for a routine that is only marked, so
    // the loop can stop at zero.
    for (size_t i = 0; i < states.size() && owner->routineCount > 0; ++i) {
        RoutineState* st = states[i].get();
        if (st->owner == owner && !st->done) impl->Kill(st);
    }
}

void RoutineScheduler::Stop(uint64_t id) {
    auto it = impl->byId.find(id);
    if (it != impl->byId.end()) impl->Kill(it->second);
}

bool RoutineScheduler::Running(uint64_t id) const {
    return impl->byId.count(id) > 0;
}

void RoutineScheduler::Tick() {
    // Keeps Compact from moving entries while the loop below walks them by index.
    ++impl->tickDepth;
    int64_t frame = Time::FrameCount();
    size_t count = impl->states.size();  // routines started during this tick wait for the next one
    for (size_t i = 0; i < count; ++i) {
        RoutineState* st = impl->states[i].get();
        // A routine is still running here when its own code called Tick; it cannot be resumed a
        // second time.
        if (st->done || st->running) continue;
        // A wait predicate can stop its own routine, for example by destroying the owner, and
        // still return true, so done is checked again after Due.
        if (impl->Due(st, frame) && !st->done) impl->Resume(st);
    }
    --impl->tickDepth;
    impl->Compact();
}

size_t RoutineScheduler::Count() const {
    return impl->live;
}

void RoutineScheduler::Clear() {
    auto& states = impl->states;
    for (size_t i = 0; i < states.size(); ++i)
        impl->Kill(states[i].get());
    // A routine that called Clear itself is only marked, and its state stays in the list until it
    // has suspended.
    impl->Compact();
}

}  // namespace lm
