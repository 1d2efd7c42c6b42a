#include "platform/AdsServices.h"

#include <memory>

#include "platform/AdsLocalSource.h"

namespace lm {

// Ids count up from 1 and are not reused after a removal; the map is ordered by id, so Notify
// calls listeners in the order they were added.
int RewardedAdSource::AddListener(Listener listener) {
    int id = nextListener++;
    listeners.emplace(id, std::move(listener));
    return id;
}

void RewardedAdSource::RemoveListener(int id) {
    listeners.erase(id);
}

namespace {

struct AdsState {
    AdsSettings settings;
    RewardedAdSource* mediation = nullptr;
    RewardedAdSource* direct = nullptr;
    std::unique_ptr<AdsLocalSource> ownMediation, ownDirect;
    AdsPlatform::PanelTexts texts;
};

AdsState& State() {
    static AdsState* state = new AdsState();
    return *state;
}

}  // namespace

const AdsSettings& AdsPlatform::Settings() {
    return State().settings;
}

void AdsPlatform::SetSettings(AdsSettings settings) {
    State().settings = std::move(settings);
}

RewardedAdSource& AdsPlatform::Mediation() {
    AdsState& s = State();
    if (s.mediation) return *s.mediation;
    if (!s.ownMediation) s.ownMediation = std::make_unique<AdsLocalSource>(AdsLocalSource::Kind::Mediation);
    return *s.ownMediation;
}

void AdsPlatform::SetMediation(RewardedAdSource* source) {
    State().mediation = source;
}

RewardedAdSource* AdsPlatform::DirectNetwork() {
    AdsState& s = State();
    if (s.direct) return s.direct;
    return s.ownDirect.get();
}

void AdsPlatform::SetDirectNetwork(RewardedAdSource* source) {
    AdsState& s = State();
    s.direct = source;
    if (!source) s.ownDirect.reset();
}

RewardedAdSource& AdsPlatform::EnsureDirectNetwork() {
    AdsState& s = State();
    if (RewardedAdSource* existing = DirectNetwork()) return *existing;
    s.ownDirect = std::make_unique<AdsLocalSource>(AdsLocalSource::Kind::DirectNetwork);
    return *s.ownDirect;
}

void AdsPlatform::Reset() {
    AdsState& s = State();
    s.mediation = s.direct = nullptr;
    s.ownMediation.reset();
    s.ownDirect.reset();
    s.settings = {};
    s.texts = nullptr;
}

void AdsPlatform::SetPanelTexts(PanelTexts texts) {
    State().texts = std::move(texts);
}

std::string AdsPlatform::PanelText(const std::string& key, int seconds) {
    if (State().texts) return State().texts(key, seconds);
    return key == "anuncioTitulo" ? "Video" : std::to_string(seconds);
}

}  // namespace lm
