/*
 * Animates node properties, plain values and timed callbacks. The factories in Tweens build a
 * tween, and Add gives it an id and puts it in one shared list that owns it; Tick steps that list
 * with the deltas from Time, and Compact deletes what has finished. Step turns elapsed time into a
 * position from 0 to 1, runs it through Evaluate and hands the result to Apply. A Sequence takes
 * tweens out of the list and steps them on its own timeline. A node's tweenCount must match the
 * number of tweens pointing at it, so target and count change together.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Time.h"

namespace lm {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas that meet at height 1. The added constants are the low points between bounces: at
// t = 1.5 / 2.75 the second one is at 0.75.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

// The ends are exactly 0 and 1, but the Back and Elastic curves leave that range in between:
// InBack at 0.5 is about -0.09. Whatever takes the result has to cope with that.
float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The second half mirrors the first: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::OutElastic: {
            // One full swing takes 0.3 of the duration, while the power of two shrinks it.
            const float c4 = (2 * kPi) / 3;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

// ---- The tween kinds -----------------------------------------------------------------------------

namespace {

// Decides which floats Read and Write touch. The count given to PropertyTween must agree: two for
// Position and Scale, four for Colour, one for the rest.
enum class Prop { Position, PositionX, PositionY, Scale, Rotation, Opacity, Fill, Colour };

// Any node property, held as up to four floats.
class PropertyTween : public Tween {
public:
    PropertyTween(Prop prop_, const float* end, int count_) : prop(prop_), count(count_) {
        for (int i = 0; i < count; ++i)
            to[i] = end[i];
    }

protected:
    // The start value is read when the tween begins, after its delay, and not when it is made. A
    // tween that waits for another therefore carries on from where that one left the node.
    void Begin() override { Read(from); }
    void Apply(float e) override {
        float v[4];
        for (int i = 0; i < count; ++i)
            v[i] = Lerp(from[i], to[i], e);
        Write(v);
    }
    // Moves the range on by its own length: 0 to 10 becomes 10 to 20.
    void OnLoopIncrement() override {
        for (int i = 0; i < count; ++i) {
            float d = to[i] - from[i];
            from[i] = to[i];
            to[i] += d;
        }
    }

private:
    void Read(float* v) const {
        Node* n = target;
        // A tween whose target was cleared leaves the values untouched.
        if (!n) return;
        switch (prop) {
            case Prop::Position:
                v[0] = n->position.x, v[1] = n->position.y;
                break;
            case Prop::PositionX:
                v[0] = n->position.x;
                break;
            case Prop::PositionY:
                v[0] = n->position.y;
                break;
            case Prop::Scale:
                v[0] = n->scale.x, v[1] = n->scale.y;
                break;
            case Prop::Rotation:
                v[0] = n->rotation;
                break;
            case Prop::Opacity:
                v[0] = n->opacity;
                break;
            case Prop::Fill:
                v[0] = n->image ? n->image->fillAmount : 1;
                break;
            case Prop::Colour: {
                // The image comes before the text, and Write must use the same order, or the
                // colour of one would be written to the other.
                Color c = n->image ? n->image->color : n->text ? n->text->color : Color();
                v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
                break;
            }
        }
    }
    void Write(const float* v) const {
        Node* n = target;
        if (!n) return;
        switch (prop) {
            case Prop::Position:
                n->position = {v[0], v[1]};
                break;
            case Prop::PositionX:
                n->position.x = v[0];
                break;
            case Prop::PositionY:
                n->position.y = v[0];
                break;
            case Prop::Scale:
                n->scale = {v[0], v[1]};
                break;
            case Prop::Rotation:
                n->rotation = v[0];
                break;
            case Prop::Opacity:
                n->opacity = v[0];
                break;
            case Prop::Fill:
                if (n->image) n->image->fillAmount = v[0];
                break;
            case Prop::Colour: {
                Color c(v[0], v[1], v[2], v[3]);
                if (n->image)
                    n->image->color = c;
                else if (n->text)
                    n->text->color = c;
                break;
            }
        }
    }
    Prop prop;
    int count;
    float from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};
};

// Has no target node, so KillTarget does not reach it; it is stopped by id or by KillAll. Its
// start is fixed when it is made, not when it begins.
class ValueTween : public Tween {
public:
    ValueTween(float from_, float to_, std::function<void(float)> setter_)
        : from(from_), to(to_), setter(std::move(setter_)) {}

protected:
    void Apply(float e) override {
        if (setter) setter(Lerp(from, to, e));
    }
    void OnLoopIncrement() override {
        float d = to - from;
        from = to;
        to += d;
    }

private:
    float from, to;
    std::function<void(float)> setter;
};

// Only a clock: for delayed callbacks.
class EmptyTween : public Tween {
protected:
    void Apply(float) override {}
};

enum class Shaken { Position, Scale, Rotation };

// Punch: springs away from the start value and settles back on it.
class PunchTween : public Tween {
public:
    PunchTween(Shaken what_, Vec2 punch_, int vibrato_, float elasticity_)
        : what(what_),
          punch(punch_),
          vibrato(std::max(1, vibrato_)),
          elasticity(std::clamp(elasticity_, 0.f, 1.f)) {}

protected:
    void Begin() override { base = Get(); }
    void Apply(float t) override {
        // The sine makes `vibrato` half swings and 1 - t shrinks them to nothing, so the value
        // ends on base. With vibrato 4, t = 0.125 gives 0.875 of the punch, and t = 0.375 gives
        // 0.625 of it the other way, times elasticity. Elasticity 0 removes the backward swings.
        float s = std::sin(t * vibrato * kPi);
        if (s < 0) s *= elasticity;
        Set(base + punch * (s * (1 - t)));
    }
    Vec2 Get() const {
        if (!target) return {};
        switch (what) {
            case Shaken::Position:
                return target->position;
            case Shaken::Scale:
                return target->scale;
            case Shaken::Rotation:
                // Rotation travels in x alone, so a punch or shake of it ignores y.
                return {target->rotation, 0};
        }
        return {};
    }
    void Set(Vec2 v) const {
        if (!target) return;
        switch (what) {
            case Shaken::Position:
                target->position = v;
                break;
            case Shaken::Scale:
                target->scale = v;
                break;
            case Shaken::Rotation:
                target->rotation = v.x;
                break;
        }
    }
    Shaken what;
    Vec2 punch, base;
    int vibrato;
    float elasticity;
};

// Shake: jumps to a new random offset `vibrato` times over its duration, shrinking to nothing.
class ShakeTween : public PunchTween {
public:
    ShakeTween(Shaken what_, float strength_, int vibrato_)
        : PunchTween(what_, {}, vibrato_, 1), strength(strength_) {}

protected:
    void Apply(float t) override {
        // Lands exactly on the start value, without picking another direction.
        if (t >= 1) {
            Set(base);
            return;
        }
        // A new direction is drawn when the step number changes, not on each frame: with vibrato
        // 10, t = 0.37 is step 3. Starting lastStep at -1 makes the first call draw one.
        int step = static_cast<int>(t * vibrato);
        if (step != lastStep) {
            lastStep = step;
            float angle = ShakeRandom().Range(0.0f, 2 * kPi);
            direction = what == Shaken::Rotation ? Vec2{ShakeRandom().Range(-1.0f, 1.0f), 0}
                                                 : Vec2{std::cos(angle), std::sin(angle)};
        }
        Set(base + direction * (strength * (1 - t)));
    }

private:
    static Random& ShakeRandom() {
        static Random* random = new Random(0x5A4E);  // decoration only, apart from the match generator
        return *random;
    }
    float strength;
    int lastStep = -1;
    Vec2 direction;
};

// `live` owns the tweens and may hold empty slots left by Release, so loops over it must test for
// null. While tickDepth is above zero, nothing may be removed from it.
struct TweenState {
    std::vector<std::unique_ptr<Tween>> live;
    TweenId nextId = 1;
    int tickDepth = 0;
};

TweenState& State() {
    static TweenState* state = new TweenState();
    return *state;
}

// Removes finished tweens and empty slots, keeping the order of the rest. During a tick it does
// nothing, because Tick walks the list by index and holds a raw pointer into it.
void Compact() {
    TweenState& st = State();
    if (st.tickDepth > 0) return;
    // Move the dead ones out first: their destructors may touch the list (a callback owning a node).
    std::vector<std::unique_ptr<Tween>> dead;
    size_t out = 0;
    for (size_t i = 0; i < st.live.size(); ++i) {
        if (st.live[i] && !st.live[i]->Finished())
            st.live[out++] = std::move(st.live[i]);
        else if (st.live[i])
            dead.push_back(std::move(st.live[i]));
    }
    // The slots cut off are empty by now. The dead tweens are destroyed on return, when the list
    // is consistent again.
    st.live.resize(out);
}

// The delay counts once: delay 0.5, duration 2 and 3 loops take 6.5 seconds. An endless tween
// counts as one loop, so that a sequence keeps a finite length.
float Span(const Tween& t, float delay, int loops) {
    return delay + t.Duration() * std::max(1, loops);
}

}  // namespace

// ---- Tween ---------------------------------------------------------------------------------------

Tween::~Tween() {
    // The kill functions that clear the target lower the count themselves, so it does not go down
    // twice.
    if (target) --target->tweenCount;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    // A negative count means endless, and zero is taken as one.
    loops = count == 0 ? 1 : count;
    loopType = type;
    return *this;
}

// The eased value to stop on. A Yoyo tween with 2 loops ends its second one backwards, at 0; with
// 3 loops it ends at 1. An endless one uses the direction of its current loop.
float Tween::FinalEased() const {
    if (loopType != LoopType::Yoyo) return 1;
    int last = loops > 0 ? loops - 1 : loopsDone;
    return last % 2 == 1 ? 0 : 1;
}

// Returns true once the tween is over. The time passed is kept in `elapsed`, delay included.
bool Tween::Step(float dt) {
    if (finished) return true;
    elapsed += dt;
    if (elapsed < delay) return false;
    if (!started) {
        started = true;
        Begin();
    }
    float local = elapsed - delay;
    // Without this, a zero duration would be divided by below, and the loop before that would not
    // end for an endless tween.
    if (duration <= 0) {
        Complete();
        return true;
    }
    // One long frame can cross several loops: with duration 1 and local 2.3, an endless tween
    // counts two loops and goes on at 0.3.
    while (local >= duration) {
        if (loops >= 0 && loopsDone + 1 >= loops) {
            Complete();
            return true;
        }
        ++loopsDone;
        local -= duration;
        // Lowered together with `local`, so the delay is not waited for again and endless tweens
        // do not build up a large number.
        elapsed -= duration;
        if (loopType == LoopType::Incremental) OnLoopIncrement();
    }
    float p = local / duration;
    // Odd loops of a Yoyo run the same curve from its end to its start.
    bool backwards = loopType == LoopType::Yoyo && loopsDone % 2 == 1;
    Apply(Evaluate(ease, backwards ? 1 - p : p));
    if (onUpdate) onUpdate();
    return false;
}

void Tween::Complete() {
    if (finished) return;
    // Completing before the first step still has to read the start value, which Apply needs.
    if (!started) {
        started = true;
        Begin();
    }
    // Shifts the range through the loops that were not played. From 0 to 10 with 3 loops, two
    // shifts give 20 to 30, and Apply then ends on 30. Endless tweens just finish the current
    // range.
    if (loopType == LoopType::Incremental && loops > 0) {
        while (loopsDone + 1 < loops) {
            ++loopsDone;
            OnLoopIncrement();
        }
    }
    Apply(FinalEased());
    if (loops > 0) loopsDone = loops;
    // Set before the callbacks, so that completing the tween again from inside one returns at
    // once.
    finished = true;
    if (onUpdate) onUpdate();
    if (onComplete) onComplete();
}

// ---- Sequence ------------------------------------------------------------------------------------

Sequence& Sequence::Add(float at, Tween& t) {
    // Takes ownership from the shared list; from then on the sequence alone steps this tween. One
    // that has started, has finished or already sits in a sequence is refused, and the sequence
    // stays unchanged.
    std::unique_ptr<Tween> owned = Tweens::Release(t);
    if (!owned) {
        Log::Error("Tween ", t.Id(), " is not a free tween; it cannot join a sequence");
        return *this;
    }
    owned->inSequence = true;
    float end = at + Span(*owned, owned->delay, owned->loops);
    Entry entry;
    entry.at = at;
    entry.tween = std::move(owned);
    entries.push_back(std::move(entry));
    // The cursor marks the latest end so far, so something inserted early does not shorten the
    // sequence. The duration follows it.
    cursor = std::max(cursor, end);
    duration = cursor;
    return *this;
}

Sequence& Sequence::AddCallback(float at, std::function<void()> fn) {
    Entry entry;
    // An entry without a tween is what marks a callback in the loops below.
    entry.at = at;
    entry.callback = std::move(fn);
    entries.push_back(std::move(entry));
    cursor = std::max(cursor, at);
    duration = cursor;
    return *this;
}

// Remembers where this tween starts, so that Join can start beside it. Append 1 s, append 2 s,
// then join 3 s: the last two both start at 1 and the cursor ends at 4.
Sequence& Sequence::Append(Tween& t) {
    lastAppendAt = cursor;
    return Add(cursor, t);
}

Sequence& Sequence::Join(Tween& t) {
    return Add(lastAppendAt, t);
}

Sequence& Sequence::Insert(float at, Tween& t) {
    return Add(std::max(0.0f, at), t);
}

Sequence& Sequence::AppendInterval(float seconds) {
    // lastAppendAt stays as it is, so a Join after an interval still lines up with the last
    // appended tween.
    cursor += std::max(0.0f, seconds);
    duration = cursor;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    return AddCallback(cursor, std::move(fn));
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    return AddCallback(std::max(0.0f, at), std::move(fn));
}

// Brings the entries up to a time on the sequence's own clock, in the order they were added and
// not by start time. `finished` is tested each round because a callback may kill the sequence.
void Sequence::Advance(float upTo) {
    for (size_t i = 0; i < entries.size() && !finished; ++i) {
        Entry& e = entries[i];
        if (upTo < e.at) continue;
        if (!e.tween) {
            if (!e.fired) {
                // Marked before the call, so a callback that leads back here does not run twice.
                e.fired = true;
                if (e.callback) e.callback();
            }
            continue;
        }
        Tween& child = *e.tween;
        if (child.finished) continue;
        // `fed` is the time this child has already had. A child at 1 with 0.5 fed gets 0.25 when
        // upTo is 1.75.
        float d = std::max(0.0f, (upTo - e.at) - e.fed);
        // A zero step is let through for a child that has not started, so one due exactly now
        // begins on this frame.
        if (d > 0 || !child.started) {
            e.fed += d;
            child.Step(d);
        }
    }
}

// Closes a loop by completing what Advance left open, such as an endless child or one a rounding
// error short of its end.
void Sequence::FinishChildren() {
    for (size_t i = 0; i < entries.size() && !finished; ++i) {
        Entry& e = entries[i];
        if (!e.tween) {
            if (!e.fired) {
                e.fired = true;
                if (e.callback) e.callback();
            }
        } else if (!e.tween->finished) {
            e.tween->Complete();
        }
    }
}

void Sequence::Restart() {
    for (auto& e : entries) {
        e.fired = false;
        e.fed = 0;
        // `started` stays true, so a child does not read its start value again and replays from
        // the first one. Killed children stay finished.
        if (e.tween && !e.tween->killed) {
            e.tween->elapsed = 0;
            e.tween->loopsDone = 0;
            e.tween->finished = false;
            if (e.tween->isSequence) static_cast<Sequence*>(e.tween.get())->Restart();
        }
    }
}

// Ease and loop type are not used here: each loop plays forwards.
bool Sequence::Step(float dt) {
    if (finished) return true;
    elapsed += dt;
    if (elapsed < delay) return false;
    started = true;
    float t = elapsed - delay;
    for (;;) {
        // Stops at the end of this loop and leaves the rest for the next. With duration 2 and t =
        // 2.5, the loop plays to 2, restarts and plays on to 0.5.
        Advance(std::min(t, duration));
        if (finished) return true;  // a callback killed the sequence
        if (t < duration) break;
        FinishChildren();
        if (finished) return true;
        // The duration test ends an endless sequence of zero length, which would otherwise stay in
        // this loop for good.
        if ((loops >= 0 && loopsDone + 1 >= loops) || duration <= 0) {
            if (loops > 0) loopsDone = loops;
            finished = true;
            if (onUpdate) onUpdate();
            if (onComplete) onComplete();
            return true;
        }
        ++loopsDone;
        t -= duration;
        elapsed -= duration;
        Restart();
    }
    if (onUpdate) onUpdate();
    return false;
}

// Finishes the current loop and skips the later ones, but still runs its callbacks.
void Sequence::Complete() {
    if (finished) return;
    started = true;
    FinishChildren();
    // A callback among the children may have ended the sequence already; going on would run
    // onComplete after a kill, or twice.
    if (finished) return;
    if (loops > 0) loopsDone = loops;
    finished = true;
    if (onUpdate) onUpdate();
    if (onComplete) onComplete();
}

// The node must not be null, or children without a target would match; Tweens::KillTarget sees to
// that. Nested sequences are searched too, and the result tells whether a child was hit.
bool Sequence::KillTarget(Node* node, bool complete) {
    bool any = false;
    for (auto& e : entries) {
        if (!e.tween) continue;
        Tween& child = *e.tween;
        if (child.isSequence) any = static_cast<Sequence&>(child).KillTarget(node, complete) || any;
        if (child.target != node) continue;
        if (complete && !child.finished) child.Complete();
        child.finished = true;
        // Keeps Restart from bringing the child back on the next loop.
        child.killed = true;
        child.target = nullptr;
        --node->tweenCount;
        any = true;
    }
    return any;
}

bool Sequence::Contains(TweenId childId) const {
    for (auto& e : entries) {
        if (!e.tween) continue;
        if (e.tween->id == childId) return !e.tween->finished;
        if (e.tween->isSequence && static_cast<const Sequence*>(e.tween.get())->Contains(childId))
            return true;
    }
    return false;
}

// ---- Tweens --------------------------------------------------------------------------------------

Tween& Tweens::Add(std::unique_ptr<Tween> tween, Node* target, float duration) {
    TweenState& st = State();
    // Ids count up and are not reused, so an old id does not match a newer tween.
    tween->id = st.nextId++;
    tween->target = target;
    tween->duration = std::max(0.0f, duration);
    if (target) ++target->tweenCount;
    st.live.push_back(std::move(tween));
    // The tween keeps its address when the list grows, but it is deleted once it has finished and
    // been swept. Code that needs it later should hold the id.
    return *st.live.back();
}

std::unique_ptr<Tween> Tweens::Release(Tween& tween) {
    auto& live = State().live;
    // Searched from the back, because a tween joining a sequence was usually made just before.
    for (size_t i = live.size(); i-- > 0;) {
        if (live[i].get() == &tween) {
            if (tween.started || tween.finished) return nullptr;
            return std::move(live[i]);  // the empty slot is swept by the next compaction
        }
    }
    return nullptr;
}

Tween& Tweens::Move(Node* node, Vec2 to, float duration) {
    // PropertyTween copies the floats, so a local array, or a pointer to a parameter as in MoveX,
    // is enough.
    float v[2] = {to.x, to.y};
    return Add(std::make_unique<PropertyTween>(Prop::Position, v, 2), node, duration);
}
Tween& Tweens::MoveX(Node* node, float to, float duration) {
    return Add(std::make_unique<PropertyTween>(Prop::PositionX, &to, 1), node, duration);
}
Tween& Tweens::MoveY(Node* node, float to, float duration) {
    return Add(std::make_unique<PropertyTween>(Prop::PositionY, &to, 1), node, duration);
}
Tween& Tweens::Scale(Node* node, Vec2 to, float duration) {
    float v[2] = {to.x, to.y};
    return Add(std::make_unique<PropertyTween>(Prop::Scale, v, 2), node, duration);
}
Tween& Tweens::Scale(Node* node, float to, float duration) {
    return Scale(node, Vec2{to, to}, duration);
}
Tween& Tweens::Rotate(Node* node, float degrees, float duration) {
    return Add(std::make_unique<PropertyTween>(Prop::Rotation, &degrees, 1), node, duration);
}
Tween& Tweens::Fade(Node* node, float to, float duration) {
    return Add(std::make_unique<PropertyTween>(Prop::Opacity, &to, 1), node, duration);
}
Tween& Tweens::Fill(Node* node, float to, float duration) {
    return Add(std::make_unique<PropertyTween>(Prop::Fill, &to, 1), node, duration);
}
Tween& Tweens::ColorTo(Node* node, Color to, float duration) {
    float v[4] = {to.r, to.g, to.b, to.a};
    return Add(std::make_unique<PropertyTween>(Prop::Colour, v, 4), node, duration);
}
Tween& Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
    return Add(std::make_unique<ValueTween>(from, to, std::move(setter)), nullptr, duration);
}
Tween& Tweens::PunchScale(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    // Linear because PunchTween shapes the swing itself; another ease would stretch its rhythm.
    return Add(std::make_unique<PunchTween>(Shaken::Scale, punch, vibrato, elasticity), node, duration)
        .SetEase(Ease::Linear);
}
Tween& Tweens::PunchPosition(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    return Add(std::make_unique<PunchTween>(Shaken::Position, punch, vibrato, elasticity), node, duration)
        .SetEase(Ease::Linear);
}
Tween& Tweens::ShakePosition(Node* node, float duration, float strength, int vibrato) {
    return Add(std::make_unique<ShakeTween>(Shaken::Position, strength, vibrato), node, duration)
        .SetEase(Ease::Linear);
}
Tween& Tweens::ShakeRotation(Node* node, float duration, float degrees, int vibrato) {
    return Add(std::make_unique<ShakeTween>(Shaken::Rotation, degrees, vibrato), node, duration)
        .SetEase(Ease::Linear);
}
Sequence& Tweens::NewSequence() {
    // Starts with length 0, which grows as entries are added.
    return static_cast<Sequence&>(Add(std::make_unique<Sequence>(), nullptr, 0));
}
Tween& Tweens::Delay(float seconds, std::function<void()> fn) {
    // Even with zero seconds, the callback waits for a tick to step the tween. Killing it without
    // `complete` drops the callback.
    return Add(std::make_unique<EmptyTween>(), nullptr, seconds)
        .SetEase(Ease::Linear)
        .OnComplete(std::move(fn));
}

bool Tweens::IsActive(TweenId id) {
    for (auto& t : State().live) {
        if (!t) continue;
        // During a tick, finished tweens are still in the list, so being found is not enough.
        if (t->id == id) return !t->finished;
        if (t->isSequence && !t->finished && static_cast<Sequence*>(t.get())->Contains(id)) return true;
    }
    return false;
}

// Looks at the tweens in the list itself, not at children of a sequence. Without `complete`, the
// value stays where it is and onComplete does not run.
void Tweens::Kill(TweenId id, bool complete) {
    auto& live = State().live;
    for (size_t i = 0; i < live.size(); ++i) {
        Tween* t = live[i].get();
        if (!t || t->id != id) continue;
        if (complete && !t->finished) t->Complete();
        t->finished = true;
        t->killed = true;
        break;
    }
    Compact();
}

// Stops the node's tweens, those inside sequences included, and clears their pointers to it. The
// loop can end early once tweenCount is zero.
void Tweens::KillTarget(Node* node, bool complete) {
    if (!node) return;
    auto& live = State().live;
    for (size_t i = 0; i < live.size() && node->tweenCount > 0; ++i) {
        Tween* t = live[i].get();
        if (!t) continue;
        if (t->isSequence) static_cast<Sequence*>(t)->KillTarget(node, complete);
        if (t->target != node) continue;
        if (complete && !t->finished) t->Complete();
        t->finished = true;
        t->killed = true;
        t->target = nullptr;
        --node->tweenCount;
    }
    Compact();
}

// A sequence counts as one, whatever it holds.
size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (auto& t : State().live)
        n += (t && !t->finished) ? 1 : 0;
    return n;
}

// Nothing is completed and no completion callback runs.
void Tweens::KillAll() {
    for (auto& t : State().live)
        if (t) {
            t->finished = true;
            t->killed = true;
        }
    Compact();
}

void Tweens::Tick() {
    TweenState& st = State();
    // Holds Compact back while callbacks kill tweens or add new ones, so the indexes below keep
    // their meaning.
    ++st.tickDepth;
    size_t count = st.live.size();  // tweens made during this tick start on the next one
    float scaled = Time::DeltaTime(), real = Time::UnscaledDeltaTime();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = st.live[i].get();
        if (!t || t->finished) continue;
        // An exception stops the one tween and the others go on. If it left this function,
        // tickDepth would stay raised and Compact would do nothing from then on.
        try {
            t->Step(t->useRealtime ? real : scaled);
        } catch (const std::exception& e) {
            Log::Error("Tween ", t->id, " stopped by an exception in its callback: ", e.what());
            t->finished = true;
        }
    }
    --st.tickDepth;
    // Sweeps what finished or was killed during the tick, now that tickDepth is lowered.
    Compact();
}

}  // namespace lm
