#pragma once
// What a server reply tells the screen that is showing. A screen's controller implements the interface
// of the replies it reacts to (besides deriving from lm::Controller); the reply handler looks for it on
// the active screen and the persistent objects and skips this step when none is there, so replies that
// arrive after their screen closed only update the player's state in Services.
#include <cstdint>
#include <string>

#include "platform/Json.h"
#include "platform/Scene.h"

// The loading screen ("Loading"): the address reply says this version is obsolete ("1": update
// needed, "2": update offered).
struct LoadingReplyTarget {
    virtual ~LoadingReplyTarget() = default;
    virtual void VersionObsoleta(const std::string& obsolete, const std::string& urlStore) = 0;
};

// The card-choice screen ("Modalidad"): the requested match has arrived.
struct MatchReplyTarget {
    virtual ~MatchReplyTarget() = default;
    virtual void GetMatchCallback() = 0;
};

// The shop ("Tienda", "TiendaBoosters").
struct ShopReplyTarget {
    virtual ~ShopReplyTarget() = default;
    virtual void RellenaCabecera() = 0;
    virtual void CompraCofreCB(int coins, int gems, int boosterUses) = 0;
};

// The daily video rewards window.
struct DailyChestReplyTarget {
    virtual ~DailyChestReplyTarget() = default;
    virtual void AfterCallback() = 0;
};

// The island home overlay, shown over every island screen.
struct HomeIslandReplyTarget {
    virtual ~HomeIslandReplyTarget() = default;
    virtual void SetUserData() = 0;
    virtual void UpdateCoins() = 0;
    virtual void SetUserDataCB(int64_t rankingEndTime) = 0;
    virtual void CompruebaPremiosRanking() = 0;
    virtual void ActivaBadgeAmigos() = 0;
};

// An island map ("Isla1_3D" animated, "Isla2"/"Isla3" flat): the unlock reply has been stored.
struct IslandMapReplyTarget {
    virtual ~IslandMapReplyTarget() = default;
    virtual void DesbloqueaCasinoCB() = 0;
};

// The ranking screens ("Ranking", "Ranking_home"): a newer ranking summary is stored.
struct RankingReplyTarget {
    virtual ~RankingReplyTarget() = default;
    virtual void RankingRecibido() = 0;
};

// The home layout screen ("HomeLayout").
struct HomeLayoutReplyTarget {
    virtual ~HomeLayoutReplyTarget() = default;
    virtual void SetRankingData() = 0;
    virtual void CheckRetos() = 0;
};

// The classic home screen ("Home").
struct HomeReplyTarget {
    virtual ~HomeReplyTarget() = default;
    virtual void UpdateCoins() = 0;
    // The island data it asked for to enter the game has arrived.
    virtual void IslaRecibida() {}
};

// The in-match booster offer: the server granted the uses of a watched video.
struct BoosterOfferReplyTarget {
    virtual ~BoosterOfferReplyTarget() = default;
    virtual void VerVideoCB() = 0;
};

// The platform game service: a final score the server accepted goes to the leaderboard of its match.
struct ScoreReportTarget {
    virtual ~ScoreReportTarget() = default;
    virtual void ReportScore(int64_t score) = 0;
};

// Friends, challenges and friend codes: both the social screen and the rankings screen take these.
struct FriendsReplyTarget {
    virtual ~FriendsReplyTarget() = default;
    virtual void ObtenerListaDeAmigosCB() = 0;  // Services::Social().listaDeAmigos is filled
    virtual void OrganizaRetos() = 0;           // retosHechos / retosRecibidos are filled
    virtual void CodigoAmigo(int result) = 0;   // 0 added, 1 wrong code, 2 already friends
    // One entry of the social-network ranking: every row whose social id contains facebookId gets the
    // points and the server user id.
    virtual void AsignaPuntosSocial(const std::string& facebookId, int points, const std::string& userId) = 0;
};

// The social screen only: rematches and presents.
struct SocialReplyTarget {
    virtual ~SocialReplyTarget() = default;
    virtual void MuestraRevanchas() = 0;  // retosHechosRevancha / retosRecibidosRevancha / retosPuntos filled
    // An uncollected present the player sent to that user.
    virtual void RegaloYaEnviado(const std::string& receivingUserId) = 0;
    // An uncollected present that user sent to the player.
    virtual void RegaloRecibido(const std::string& sendingUserId, int rewardType, int rewardAmount,
                                const std::string& presentId) = 0;
};

// The invite window: Services::Social().premiosInvitar is filled.
struct InviteWindowReplyTarget {
    virtual ~InviteWindowReplyTarget() = default;
    virtual void RellenaPremiosInvitar() = 0;
};

// The results screens: the score reply brought new balances after the screen opened, or the server
// refused the score (Services::Match().puntuacionRechazada).
struct ResultsReplyTarget {
    virtual ~ResultsReplyTarget() = default;
    virtual void UpdateCoins() = 0;
    virtual void ScoreRefused() = 0;
};

// The target of kind T on the active screen or among the persistent objects; null when none.
template <typename T>
T* FindReplyTarget() {
    return lm::SceneManager::Get().FindController<T>();
}
