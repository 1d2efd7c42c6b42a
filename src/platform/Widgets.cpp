/*
 * Implements the behaviour of the interactive components and of particle bursts. The setters
 * follow one pattern: bring the value into range, store it, update the linked nodes, and call the
 * change callback last, so the callback sees finished state. Text lengths are counted in UTF-8
 * code points, so cuts never split a character. Bursts register themselves in a shared list of raw
 * pointers while they hold particles; StepLive walks that list, and the destructor removes the
 * burst from it.
 */
#include "platform/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Tween.h"

namespace lm {

// Continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters: "é"
// takes two bytes but adds one.
size_t Utf8Length(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view utf8, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // The cut waits for the first byte of the next character, so the trailing bytes of the
            // last kept one are included. With "aéb" and count 2 it stops at byte 3 and returns
            // "aé".
            if (seen == count) return std::string(utf8.substr(0, i));
            ++seen;
        }
    }
    return std::string(utf8);
}

void ToggleComponent::Set(bool on, bool notify) {
    bool changed = on != isOn;
    isOn = on;
    // Done even when the state is unchanged, so a newly linked checkmark can be brought in line.
    if (checkmark) checkmark->SetActive(on);
    if (changed && notify && onValueChanged) onValueChanged(on);
}

void SliderComponent::Set(float v, bool notify) {
    // The range may run backwards, but std::clamp needs ordered bounds. The fraction below uses
    // the original ends: from 10 to 0, a value of 7.5 gives 0.25. Equal ends give 0 instead of a
    // division by zero.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    bool changed = v != value;
    value = v;
    float t = maxValue != minValue ? (value - minValue) / (maxValue - minValue) : 0;
    if (fill && fill->image) fill->image->fillAmount = t;
    if (handle && handle->Parent()) {
        Vec2 track = handle->Parent()->size;
        if (horizontal)
            handle->position.x = Lerp(-track.x / 2, track.x / 2, t);
        else
            handle->position.y = Lerp(track.y / 2, -track.y / 2, t);  // bottom to top
    }
    if (changed && notify && onValueChanged) onValueChanged(value);
}

void TextInputComponent::SetText(std::string value, bool notify) {
    if (characterLimit > 0 && Utf8Length(value) > static_cast<size_t>(characterLimit))
        value = Utf8Prefix(value, static_cast<size_t>(characterLimit));
    bool changed = value != text;
    text = std::move(value);
    RefreshLabel();
    if (changed && notify && onValueChanged) onValueChanged(text);
}

bool TextInputComponent::Append(std::string_view utf8) {
    std::string typed(utf8);
    if (characterLimit > 0) {
        size_t have = Utf8Length(text);
        // The comparison comes first because the subtraction is unsigned and would wrap if the
        // text already exceeded the limit. With limit 5 and 3 characters present, typing "abc"
        // adds "ab".
        size_t room = have >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - have;
        typed = Utf8Prefix(typed, room);
    }
    if (typed.empty()) return false;
    SetText(text + typed);
    return true;
}

void TextInputComponent::Backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    // Steps back over continuation bytes to the character's first byte, so "é" goes as a whole;
    // the i > 0 test stops at the start of malformed text.
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    SetText(text.substr(0, i));
}

void TextInputComponent::RefreshLabel() {
    if (!label) return;
    TextComponent& shown = label->Text();
    bool empty = text.empty();
    shown.text = empty ? placeholder : text;
    shown.color.a = empty ? 0.5f : 1.0f;  // the placeholder reads as a hint
}

float ScrollViewComponent::ScrollLimit() const {
    if (!content || !content->Parent()) return 0;
    Vec2 view = content->Parent()->size;
    float extent = vertical ? content->size.y - view.y : content->size.x - view.x;
    // Content smaller than the view gives 0, which pins the offset and keeps the clamp bounds in
    // ScrollBy ordered.
    return std::max(0.0f, extent);
}

void ScrollViewComponent::ScrollBy(Vec2 delta) {
    float limit = ScrollLimit();
    if (vertical) offset.y = std::clamp(offset.y + delta.y, 0.0f, limit);
    // Vertical wins when both axes are enabled, matching the axis ScrollLimit measures.
    if (horizontal && !vertical) offset.x = std::clamp(offset.x + delta.x, 0.0f, limit);
}

void PagedListComponent::GoTo(int newPage, bool animate) {
    // The inner max keeps the upper bound at 0 for an empty list, so page becomes 0.
    newPage = std::clamp(newPage, 0, std::max(0, pageCount - 1));
    bool changed = newPage != page;
    page = newPage;
    if (content) {
        float x = -page * pageWidth;
        if (animate) {
            // Stops an earlier page move from fighting the new one over x; it also ends other
            // tweens on the content node.
            Tweens::KillTarget(content);
            Tweens::MoveX(content, x, 0.3f).SetEase(Ease::OutCubic).SetUpdate(true);
        } else {
            content->position.x = x;
        }
    }
    // Fires as soon as the page number changes, without waiting for the slide to end.
    if (changed && onPageChanged) onPageChanged(page);
}

namespace {
// Particles are decoration: they draw from their own generator, never the one matches are dealt from.
Random& ParticleRandom() {
    // The fixed seed repeats the same sequence in each run. The generator is never deleted, so it
    // stays usable during shutdown.
    static Random* random = new Random(0x5EED);
    return *random;
}
}  // namespace

namespace {
std::vector<ParticleBurstComponent*>& LiveBursts() {
    static std::vector<ParticleBurstComponent*> live;
    return live;
}
}  // namespace

ParticleBurstComponent::ParticleBurstComponent(const ParticleBurstComponent& other)
    : colors(other.colors),
      speedMin(other.speedMin),
      speedMax(other.speedMax),
      lifetime(other.lifetime),
      sizeMin(other.sizeMin),
      sizeMax(other.sizeMax),
      gravity(other.gravity),
      shape(other.shape),
      particles(other.particles) {
    // The tracked flag is deliberately not copied: it says whether this very address is in the
    // list, so a copy holding particles must register itself.
    if (!particles.empty()) Track();
}

ParticleBurstComponent& ParticleBurstComponent::operator=(const ParticleBurstComponent& other) {
    if (this == &other) return *this;
    colors = other.colors;
    speedMin = other.speedMin;
    speedMax = other.speedMax;
    lifetime = other.lifetime;
    sizeMin = other.sizeMin;
    sizeMax = other.sizeMax;
    gravity = other.gravity;
    shape = other.shape;
    particles = other.particles;
    // If the source has no particles, a burst already tracked stays listed until the next StepLive
    // drops it.
    if (!particles.empty()) Track();
    return *this;
}

ParticleBurstComponent::~ParticleBurstComponent() {
    Untrack();
}

void ParticleBurstComponent::Track() {
    if (tracked) return;
    LiveBursts().push_back(this);
    tracked = true;
}

void ParticleBurstComponent::Untrack() {
    if (!tracked) return;
    auto& live = LiveBursts();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    tracked = false;
}

void ParticleBurstComponent::StepLive(float dt) {
    // Iterates a copy: finished bursts leave the list while it is stepped.
    std::vector<ParticleBurstComponent*> live = LiveBursts();
    for (ParticleBurstComponent* burst : live) {
        burst->Step(dt);
        if (burst->particles.empty()) burst->Untrack();
    }
}

void ParticleBurstComponent::Emit(int count) {
    if (count > 0) Track();
    Random& rnd = ParticleRandom();
    for (int i = 0; i < count; ++i) {
        Particle p;
        float angle = rnd.Range(0.0f, 6.2831853f);
        float speed = rnd.Range(speedMin, speedMax);
        // Subtracting half the speed tilts the circle upwards: at speed 600 the vertical part runs
        // from -900 to 300.
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed - speed * 0.5f};
        p.lifetime = lifetime * rnd.Range(0.7f, 1.0f);
        p.size = rnd.Range(sizeMin, sizeMax);
        p.rotation = rnd.Range(0.0f, 360.0f);
        p.spin = rnd.Range(-360.0f, 360.0f);
        // An empty palette falls back to the default colour, avoiding an index into nothing.
        p.color =
            colors.empty() ? Color() : colors[static_cast<size_t>(rnd.Range(0, int(colors.size()) - 1))];
        particles.push_back(p);
    }
}

void ParticleBurstComponent::Step(float dt) {
    for (auto& p : particles) {
        // Velocity is updated before position, so gravity counts within the same step: from rest,
        // with gravity 1400 and dt 0.1, it reaches 140 and moves 14.
        p.velocity.y += gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
        p.life += dt;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle& p) { return p.life >= p.lifetime; }),
                    particles.end());
}

}  // namespace lm
