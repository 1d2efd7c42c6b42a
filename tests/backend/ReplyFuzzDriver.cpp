/*
 * Drives one fuzz case through a complete run of the backend client. The first four bytes choose
 * the status, screen, tutorial preference and games-played count, and the bytes from the third on
 * also form the reply body. RunReplyFuzzCase clears what the previous case left, installs the
 * scripted client, builds Services, starts requests through the endpoints, steps frames so replies
 * are handled, then reads the accessors. Nothing is asserted: a case fails only by crashing or
 * hanging.
 */
#include "ReplyFuzzDriver.h"

#include <memory>
#include <string>
#include <vector>

#include "backend/PreferenceKeys.h"
#include "backend/ReplyTargets.h"
#include "backend/Services.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace {

// Answers every request with the case's status and body on the next poll.
class ScriptedClient : public lm::AnsweringHttpClient {
public:
    long status = 200;
    std::string body;

protected:
    // Status 0 is also outside 200 to 299, so the second test must come last: it replaces the
    // status line with a transport-style message.
    lm::HttpResponse Answer(const lm::HttpRequest&) override {
        lm::HttpResponse r;
        r.status = status;
        r.body = body;
        if (status < 200 || status >= 300) r.error = lm::HttpStatusLine(status);
        if (status == 0) r.error = "Connection refused";
        return r;
    }
};

// Stands for every screen controller a reply can reach, so those steps run too.
class EveryTarget : public lm::Controller,
                    public MatchReplyTarget,
                    public ShopReplyTarget,
                    public DailyChestReplyTarget,
                    public HomeIslandReplyTarget,
                    public IslandMapReplyTarget,
                    public HomeLayoutReplyTarget,
                    public HomeReplyTarget,
                    public BoosterOfferReplyTarget,
                    public FriendsReplyTarget,
                    public SocialReplyTarget,
                    public InviteWindowReplyTarget {
public:
    int calls = 0;
    void GetMatchCallback() override { ++calls; }
    void RellenaCabecera() override { ++calls; }
    void CompraCofreCB(int, int, int) override { ++calls; }
    void AfterCallback() override { ++calls; }
    void SetUserData() override { ++calls; }
    void UpdateCoins() override { ++calls; }
    void SetUserDataCB(int64_t) override { ++calls; }
    void CompruebaPremiosRanking() override { ++calls; }
    void ActivaBadgeAmigos() override { ++calls; }
    void DesbloqueaCasinoCB() override { ++calls; }
    void SetRankingData() override { ++calls; }
    void CheckRetos() override { ++calls; }
    void VerVideoCB() override { ++calls; }
    void ObtenerListaDeAmigosCB() override { ++calls; }
    void OrganizaRetos() override { ++calls; }
    void CodigoAmigo(int) override { ++calls; }
    void AsignaPuntosSocial(const std::string&, int, const std::string&) override { ++calls; }
    void MuestraRevanchas() override { ++calls; }
    void RegaloYaEnviado(const std::string&) override { ++calls; }
    void RegaloRecibido(const std::string&, int, int, const std::string&) override { ++calls; }
    void RellenaPremiosInvitar() override { ++calls; }
};

// Each name here must also be registered in RunReplyFuzzCase, whose list is longer because a reply
// can move the game to other screens.
const char* const kScreens[] = {"Loading", "ResultadosNew", "Isla2", "Home", "Tienda", "Modalidad", "Social"};
// Half the slots are 200, so half of all first bytes reach the success handlers. A first byte of
// 13 gives 13 % 8 = 5, which is 418.
constexpr long kStatuses[] = {200, 200, 200, 200, 400, 418, 500, 0};

// No frame runs between these calls, so the requests overlap and their replies are handled
// together in the frames that follow.
void CallEveryEndpoint(Services& s) {
    s.GetURl();
    s.GetConfig();
    s.Login(true);
    s.RegisterNewUser("");
    s.RegisterNewUserFacebook("Ana", "123");
    s.CambiaDeNombre("Ana", "");
    s.GetIsland();
    s.GetMatch();
    s.GetMatchChallenge("7", "1");
    s.SendScore(100, "1");
    s.GetFreeCoins("home");
    s.GetFreeCoins("boosters");
    s.GetFreeGems("gems");
    s.SendChestRewards();
    s.GetDailyRewardSinVideo();
    s.RecogerMisionCoins(10);
    s.RecogerMisionGemas(2);
    s.RecogerMisionBoosters(1);
    s.SendRuleta(1, 2, 3, 4);
    s.CompraCaja("1");
    s.PostComprarCoinsPorGemas("1");
    s.CompraCasino(2);
    s.GetRanking(true);
    s.GetListaAmigos();
    s.GetListaAmigosRanking();
    s.PostAddFriend("9");
    s.RankingSocial({"1", "2"});
    s.PostFriendCode("ABC");
    s.GetSocialInvitationsPrizes();
    s.PostRecogerPremioAmigos("1");
    s.GetRetos();
    s.GetRevancha();
    s.PostMandarRetoVisto("3");
    s.GetDailyMatchPlayed();
    s.GetRegalos();
    s.PostMandarRegalo("9", "1");
    s.PostRecibirRegalo("4");
    s.PostTokenFirebase("token");
    s.MandaMetrica("open");
    s.MandaMetricaNoUser("first_open");
}

void ReadEveryAccessor(Services& s) {
    // Volatile keeps the compiler from dropping reads whose results are not used.
    volatile int sink = s.GetUltimoCasinoDesbloquedado();
    // Starts below zero so that lookups by casino number also meet an index no list can hold.
    for (int n = -1; n <= 16; ++n) {
        sink = sink + s.GetUnlockCoins(n) + s.GetNumeroDeCartonesPorCasino(n);
        sink = sink + static_cast<int>(s.GetMatchConfig(n).size());
    }
    // This can switch screens, which is why the caller runs one more frame afterwards.
    s.VeALaIslaQueToque();
}

}  // namespace

void RunReplyFuzzCase(const uint8_t* data, size_t size) {
    lm::Log::SetConsoleLevel(static_cast<lm::LogLevel>(99));  // quiet: the fuzzer runs millions of cases
    lm::Device::SetUniqueIdentifier("fuzz-device");
    for (const char* name : {"Loading", "ResultadosNew", "Resultados", "Isla1_3D", "Isla2", "Isla3", "Home",
                             "Tienda", "Modalidad", "Social", "Game1Carton", "Isla1"})
        lm::SceneManager::Get().Register(name, [](lm::Scene& scene) { scene.AddController<EveryTarget>(); });

    // Static, so one client serves all cases; status and body must both be assigned each time or
    // the last case's values would carry over.
    static ScriptedClient client;
    client.status = size > 0 ? kStatuses[data[0] % std::size(kStatuses)] : 200;
    std::string screen = size > 1 ? kScreens[data[1] % std::size(kScreens)] : "Loading";
    // Taking the smaller of size and 2 keeps the offset inside the input: one byte gives offset 1
    // and length 0, ten bytes give a body of eight.
    client.body.assign(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                       size - std::min<size_t>(size, 2));
    lm::HttpClient::Set(&client);

    lm::Engine::Get().Shutdown();
    lm::Prefs::SetStore(nullptr);
    lm::Time::Reset();
    // These bytes belong to the body too. A body starting with {" has 123 here, which is odd and
    // sets Tutorial1, then 34, and 34 % 8 makes GamesPlayed 2.
    if (size > 2 && data[2] & 1) pref::Tutorial1.Set(1);
    pref::GamesPlayed.Set(size > 3 ? data[3] % 8 : 0);

    BackendConfig config;
    config.urlDEV = "http://127.0.0.1:1";
    config.secretDEV = "FuzzSecret0123456789abcdefghijkl";
    config.maxReplyBytes = 1 << 16;
    auto owned = std::make_unique<Services>(config);
    // A fixed time lets a saved input replay with the same timestamps.
    owned->SetClock([] { return int64_t{1700000000}; });
    // The scene manager takes ownership; s is only borrowed and must not be used after the
    // Shutdown below.
    Services* s = lm::SceneManager::Get().AddPersistent(std::move(owned));
    lm::SceneManager::Get().Load(screen);
    lm::Engine::Get().Frame(1.0 / 60);

    CallEveryEndpoint(*s);
    // A reply can start further requests, such as a sign-in after 418, so several frames are
    // needed. The count is fixed because identical answers might keep a chain going.
    for (int frame = 0; frame < 12; ++frame)
        lm::Engine::Get().Frame(1.0 / 60);
    ReadEveryAccessor(*s);
    lm::Engine::Get().Frame(1.0 / 60);

    // The engine goes down while the client is still installed, so teardown can still reach it.
    lm::Engine::Get().Shutdown();
    lm::HttpClient::Set(nullptr);
}
