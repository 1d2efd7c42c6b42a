/*
 * Simulates a rewarded video with timed routines and an overlay panel, and reports each stage to
 * the listeners. `LoadRewarded` makes a video ready, `ShowRewarded` uses it up and starts the
 * countdown, and both the countdown and the close button end in `Finish`. A further show needs
 * another load, which the mediation kind requests by itself.
 */
#include "platform/AdsLocalSource.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/Ui.h"

namespace lm {

namespace {

const char* ModeName(AdsLocalSource::Mode mode) {
    switch (mode) {
        case AdsLocalSource::Mode::Ready:
            return "ready";
        case AdsLocalSource::Mode::NotReady:
            return "not_ready";
        case AdsLocalSource::Mode::FailsToShow:
            return "fails_to_show";
        case AdsLocalSource::Mode::DismissedEarly:
            return "dismissed_early";
    }
    return "?";
}

}  // namespace

// A source starts with a video already loaded unless its mode is `NotReady`. The panel name
// depends on the kind, so the two kinds can look up their own panels on the shared overlay.
AdsLocalSource::AdsLocalSource(Kind kind_, Mode mode_)
    : mode(mode_),
      reloadAfterShow(kind_ == Kind::Mediation),
      kind(kind_),
      ready(mode_ != Mode::NotReady),
      panelName(kind_ == Kind::Mediation ? "AdPanelMediation" : "AdPanelDirect") {}

Node* AdsLocalSource::Panel() const {
    Node* overlay = SceneManager::Get().Overlay();
    Node* node = overlay ? overlay->Child(panelName) : nullptr;
    // A panel waiting to be destroyed counts as gone, so it does not block the next show.
    return node && !node->PendingDestroy() ? node : nullptr;
}

AdsLocalSource::~AdsLocalSource() {
    // The routines use this object through a raw pointer, so they must stop before it goes away.
    StopAllRoutines();
    ClosePanel();
}

void AdsLocalSource::Init(const MediationInitOptions& options, std::function<void()> done) {
    initOptions = options;
    initialised = true;
    Trace::Emit("ads", {{"op", "init"}, {"source", kind == Kind::Mediation ? "mediation" : "direct"}});
    // `done` runs after a frame's wait, not inside this call. The function is passed as a
    // parameter because the routine keeps its parameters, while captures would die with the
    // temporary lambda.
    if (done)
        StartRoutine(
            [](std::function<void()> fn) -> Routine {
                co_await NextFrame();
                fn();
            }(std::move(done)),
            "AdsInit");
}

void AdsLocalSource::LoadRewarded(const std::string& adUnit) {
    // A request made while a video is ready or loading is dropped without a notification.
    if (ready || loading) return;
    if (mode == Mode::NotReady) return;  // no fill: the request never completes
    loading = true;
    StartRoutine(
        [](AdsLocalSource* self, float seconds, std::string unit) -> Routine {
            co_await WaitRealtime(seconds);
            // Both flags change before the listeners run, so one that shows the video from
            // `loaded` finds it ready.
            self->loading = false;
            self->ready = true;
            self->Notify([&](Listener& l) {
                if (l.loaded) l.loaded(unit);
            });
        }(this, loadSeconds, adUnit),
        "AdsLoad");
}

bool AdsLocalSource::IsRewardedReady(const std::string&) {
    // `mode` is public and may change after loading, so it is tested again here.
    return ready && mode != Mode::NotReady && !Panel();
}

void AdsLocalSource::ShowRewarded(const std::string& adUnit, const std::string& placement) {
    Trace::Emit("ads", {{"op", "show"}, {"placement", placement}, {"mode", ModeName(mode)}});
    // A failed show leaves `ready` as it was, so no new load is needed before another try.
    if (!IsRewardedReady(adUnit) || mode == Mode::FailsToShow) {
        std::string message = mode == Mode::FailsToShow ? "the video could not be played" : "no video loaded";
        Notify([&](Listener& l) {
            if (l.failedToShow) l.failedToShow(placement, message);
        });
        return;
    }
    ready = false;
    ++shows;
    showing = placement;
    Node* overlay = SceneManager::Get().Overlay();
    Node* panel = ui::Box(overlay, panelName, {0, 0}, {1080, 1920}, Color::Hex(0x1B1030), 0);
    ui::Label(panel, "Titulo", {0, -300}, {900, 120}, AdsPlatform::PanelText("anuncioTitulo", 0), 72,
              Color::Hex(0xFFFFFF));
    ui::Label(panel, "Countdown", {0, 0}, {900, 200},
              AdsPlatform::PanelText("anuncioCuentaAtras", static_cast<int>(std::ceil(videoSeconds))), 96,
              Color::Hex(0xFFD54A));
    ui::Button(panel, "Cerrar", {440, -860}, {120, 120}, Color::Hex(0x5B4A7A), "X",
               [this] { ClosePanelEarly(); });
    Notify([&](Listener& l) {
        if (l.showed) l.showed(placement);
        if (l.impression) l.impression(placement);
    });
    countdown = StartRoutine(Countdown(placement), "AdsCountdown");
}

Routine AdsLocalSource::Countdown(std::string placement) {
    float left = videoSeconds;
    // -1 turns early closing off; only `DismissedEarly` sets a real moment.
    float closeAt = mode == Mode::DismissedEarly ? dismissAfterSeconds : -1;
    float elapsed = 0;
    while (left > 0) {
        // Steps last at most a second, so 2.5 seconds run as 1, 1 and 0.5, and the label shows 3,
        // 2, 1, 0.
        float step = left < 1 ? left : 1;
        // With closing at 1.5, the first full second passes, then the wait is cut to 0.5 and the
        // video ends without a reward.
        if (closeAt >= 0 && elapsed + step >= closeAt) {
            co_await WaitRealtime(closeAt - elapsed);
            Finish(placement, false);
            co_return;
        }
        co_await WaitRealtime(step);
        elapsed += step;
        left -= step;
        // Looked up after each wait, because the panel may have gone meanwhile; the countdown goes
        // on without it.
        if (Node* panel = Panel())
            if (Node* label = panel->Child("Countdown"))
                label->SetText(AdsPlatform::PanelText("anuncioCuentaAtras",
                                                      static_cast<int>(std::ceil(left > 0 ? left : 0))));
    }
    Finish(placement, true);
}

void AdsLocalSource::ClosePanelEarly() {
    // With no panel showing, a repeated press does nothing and reports nothing twice.
    if (!Panel()) return;
    // Left running, the countdown would later finish and report a reward for a closed video.
    countdown.Stop();
    Finish(showing, false);
}

void AdsLocalSource::ClosePanel() {
    if (Node* panel = Panel()) panel->Destroy();
}

void AdsLocalSource::Finish(const std::string& placement, bool rewarded) {
    ClosePanel();
    showing.clear();
    Trace::Emit("ads", {{"op", rewarded ? "rewarded" : "dismissed"}, {"placement", placement}});
    std::string id = placement;
    Notify([&](Listener& l) {
        // Each kind has its own reward notification. `dismissed` follows in both cases, so
        // listeners hear of the reward first.
        if (rewarded) {
            if (kind == Kind::Mediation && l.earnedReward) l.earnedReward(id);
            if (kind == Kind::DirectNetwork && l.videoCompleted) l.videoCompleted();
        }
        if (l.dismissed) l.dismissed(id);
    });
    // Comes after the listeners; if one has already asked for a load, this request is dropped.
    if (reloadAfterShow) LoadRewarded("rewarded");
}

}  // namespace lm
