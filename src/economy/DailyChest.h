#pragma once
// The daily video chest on the island home: four rewards unlocked one after another by rewarded videos,
// the countdown to the series' restart on the panel and on its opening button, and the after-screen that
// shows the reward just won and announces the next. The server decides every reward; the look of the
// buttons is DailyChestModel's.
#include <array>
#include <cstdint>
#include <string>

#include "backend/ReplyTargets.h"
#include "economy/DailyChestModel.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "services/ZebAds.h"

class DailyChest : public lm::Controller, public DailyChestReplyTarget, public DailyVideoRewardTarget {
public:
    void Open() override;
    void Start() override;
    void Update() override;

    // ---- Buttons ----
    void OpenChest();
    void CloseChest();
    void RewardedAd();
    // The after-screen's continue button: back to the chest.
    void CierraAfter();

    // ---- Called by the ads layer and the reply ----
    void RewardedAdCB() override;
    void AfterCallback() override;
    void CheckCounter();

    float secondsLeft = 0;
    // Layout.
    lm::Node *chronoText = nullptr, *buttonChronoText = nullptr;
    std::array<lm::Node*, 4> rewardButtons{}, buttonLocks{}, buttonTexts{};
    std::array<lm::Node*, 4> rewardImages{}, rewardAmountTexts{}, rewardNames{};
    lm::Node *dailyChestScreen = nullptr, *afterAdScreen = nullptr;
    lm::Node *coinsReward = nullptr, *gemsReward = nullptr, *boosterReward = nullptr;
    lm::Node *gems = nullptr, *booster = nullptr, *noAds = nullptr;
    std::string unlocked = "unlocked", locked = "locked", collected = "collected";

private:
    void RellenaPremios();
    void MuestraCuenta();
    void ActualizaHome();
    lm::Node* Nodo(const std::string& ruta) const { return Find(ruta); }
    int64_t ultimoVideoFrame = -1;
    long long ultimoSegundo = -1;
};
