#pragma once
// Local stand-in for an ad source. It "has a video" as configured (ready, not ready, fails to show,
// dismissed early); showing one opens a full-screen countdown panel on the overlay that reports the
// reward when it runs out and nothing when the player closes it early.
#include <memory>
#include <string>

#include "platform/AdsServices.h"
#include "platform/Routine.h"

namespace lm {

class Node;

class AdsLocalSource : public RewardedAdSource, public RoutineOwner {
public:
    enum class Mode { Ready, NotReady, FailsToShow, DismissedEarly };
    enum class Kind { Mediation, DirectNetwork };  // which notifications it sends

    explicit AdsLocalSource(Kind kind, Mode mode = Mode::Ready);
    ~AdsLocalSource() override;

    Mode mode;
    float loadSeconds = 1;             // real time until a requested video is ready
    float videoSeconds = 5;            // length of the countdown
    float dismissAfterSeconds = 1.5f;  // DismissedEarly: the panel closes itself this soon
    bool reloadAfterShow;              // mediation reloads by itself; the direct network waits for a request

    void Init(const MediationInitOptions& options, std::function<void()> done) override;
    void LoadRewarded(const std::string& adUnit) override;
    bool IsRewardedReady(const std::string& adUnit) override;
    void ShowRewarded(const std::string& adUnit, const std::string& placement) override;

    // The panel while a video shows; null otherwise. Looked up on the overlay each time, since the
    // overlay may be rebuilt (end of run) while a video shows.
    Node* Panel() const;
    void ClosePanelEarly();  // what the panel's close button does
    bool Initialised() const { return initialised; }
    const MediationInitOptions& InitOptions() const { return initOptions; }
    int Shows() const { return shows; }

private:
    Routine LoadAfter(float seconds);
    Routine Countdown(std::string placement);
    void ClosePanel();
    void Finish(const std::string& placement, bool rewarded);
    Kind kind;
    bool ready = false, loading = false, initialised = false;
    MediationInitOptions initOptions;
    std::string panelName;
    std::string showing;
    int shows = 0;
    RoutineHandle countdown;
};

}  // namespace lm
