#pragma once
// Tweens on nodes (position, scale, rotation, opacity, fill, colour), punches, shakes and sequences.
// Configure a tween right after creating it through the returned reference; to act on it later keep its
// TweenId, never the reference (a finished tween is deleted).
//
//   lm::Tweens::Scale(cofre, {1.5f, 1.5f}, 0.5f).SetEase(lm::Ease::OutQuad).SetLoops(6, lm::LoopType::Yoyo);
//   auto& seq = lm::Tweens::NewSequence();
//   seq.Append(lm::Tweens::Fade(panel, 1, 0.3f)).AppendInterval(1).AppendCallback([] { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace lm {

class Node;
using TweenId = uint64_t;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic
};
enum class LoopType { Restart, Yoyo, Incremental };

float Evaluate(Ease ease, float t);

class Tween {
public:
    virtual ~Tween();

    Tween& SetEase(Ease e) {
        ease = e;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay = seconds;
        return *this;
    }
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);  // -1 loops for ever
    Tween& SetUpdate(bool realtime) {
        useRealtime = realtime;
        return *this;
    }  // true: ignores timeScale
    Tween& OnComplete(std::function<void()> fn) {
        onComplete = std::move(fn);
        return *this;
    }
    Tween& OnUpdate(std::function<void()> fn) {
        onUpdate = std::move(fn);
        return *this;
    }

    TweenId Id() const { return id; }
    Node* Target() const { return target; }
    float Duration() const { return duration; }  // one loop, without the delay
    bool Finished() const { return finished; }

    // Advances by dt seconds; returns true when the tween has finished.
    virtual bool Step(float dt);
    // Jumps to the end value (of the last loop) and fires OnComplete.
    virtual void Complete();

protected:
    // Applies progress 0..1 (already eased) of the current loop.
    virtual void Apply(float easedT) = 0;
    // Called once, when the tween first starts (after its delay): captures the start values. Restart
    // and yoyo loops go back to these values.
    virtual void Begin() {}
    // Incremental loops: the next loop starts where this one ended and moves by the same amount.
    virtual void OnLoopIncrement() {}
    // The eased value the last loop ends on (0 for a yoyo ending backwards, else 1).
    float FinalEased() const;

    friend class Tweens;
    friend class Sequence;
    TweenId id = 0;
    Node* target = nullptr;
    float duration = 0, delay = 0, elapsed = 0;
    int loops = 1, loopsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool useRealtime = false, started = false, finished = false, inSequence = false;
    bool killed = false;  // killed with its target: never restarts with a looping sequence
    bool isSequence = false;
    std::function<void()> onComplete, onUpdate;
};

// Children run on the sequence's clock. Loops of a sequence restart it (yoyo plays as restart).
class Sequence : public Tween {
public:
    Sequence() { isSequence = true; }
    Sequence& Append(Tween& t);
    Sequence& Join(Tween& t);  // runs with the last appended tween
    Sequence& Insert(float at, Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
    bool Step(float dt) override;
    void Complete() override;

protected:
    void Apply(float) override {}

private:
    friend class Tweens;
    struct Entry {
        float at = 0;
        std::unique_ptr<Tween> tween;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
        float fed = 0;  // sequence time handed to the child so far
    };
    Sequence& Add(float at, Tween& t);
    Sequence& AddCallback(float at, std::function<void()> fn);
    void Advance(float upTo);
    void FinishChildren();
    void Restart();
    bool KillTarget(Node* node, bool complete);
    bool Contains(TweenId id) const;
    std::vector<Entry> entries;
    float lastAppendAt = 0;
    float cursor = 0;  // end of the sequence so far: where Append places the next tween
};

// Factory and manager of every live tween; the frame loop calls Tick once per frame.
class Tweens {
public:
    static Tween& Move(Node* node, Vec2 to, float duration);  // local position
    static Tween& MoveX(Node* node, float to, float duration);
    static Tween& MoveY(Node* node, float to, float duration);
    static Tween& Scale(Node* node, Vec2 to, float duration);
    static Tween& Scale(Node* node, float to, float duration);
    static Tween& Rotate(Node* node, float degrees, float duration);
    static Tween& Fade(Node* node, float to, float duration);     // node opacity
    static Tween& Fill(Node* node, float to, float duration);     // image fill amount
    static Tween& ColorTo(Node* node, Color to, float duration);  // image colour, else text colour
    static Tween& Value(float from, float to, float duration, std::function<void(float)> setter);
    static Tween& PunchScale(Node* node, Vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween& PunchPosition(Node* node, Vec2 punch, float duration, int vibrato = 10,
                                float elasticity = 1);
    static Tween& ShakePosition(Node* node, float duration, float strength, int vibrato = 10);
    static Tween& ShakeRotation(Node* node, float duration, float degrees, int vibrato = 10);
    static Sequence& NewSequence();
    static Tween& Delay(float seconds, std::function<void()> fn);  // a callback after a delay

    static bool IsActive(TweenId id);
    // Kills a free tween or a sequence (a tween inside a sequence goes with its sequence); with
    // `complete` it first jumps to its end value and fires OnComplete.
    static void Kill(TweenId id, bool complete = false);
    static void KillTarget(Node* node, bool complete = false);
    static size_t ActiveCount();
    static void KillAll();
    static void Tick();

private:
    friend class Sequence;
    static Tween& Add(std::unique_ptr<Tween> tween, Node* target, float duration);
    // Hands a live tween over to a sequence; null when it is not a free live tween.
    static std::unique_ptr<Tween> Release(Tween& tween);
};

}  // namespace lm
