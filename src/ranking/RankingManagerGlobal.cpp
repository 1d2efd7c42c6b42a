/*
 * Requests the data for both period panels once and passes each reply to the panels that exist.
 * Open asks the backend, whose answers come back through the overridden reply methods. The social
 * side runs from LlamadasRedSocial to AmigosRed, which hands rows to the panels and then asks for
 * their points and pictures. Callbacks from the network and from downloads can arrive after this
 * controller is gone, so they look up the live one instead of capturing this.
 */
#include "ranking/RankingManagerGlobal.h"

#include <algorithm>
#include <cctype>

#include "backend/CambioDeNombre.h"
#include "backend/ReplyJson.h"
#include "backend/Services.h"
#include "platform/ImageSearch.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Paths.h"
#include "platform/SocialNetwork.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "progression/HomeLayoutFotos.h"
#include "ranking/RankingManager.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

namespace {

// The live ranking scene's controller, for replies that arrive after a sign-in the player may have left.
RankingManagerGlobal* RankingVivo() {
    lm::Scene* activa = lm::SceneManager::Get().Active();
    return activa ? activa->GetController<RankingManagerGlobal>() : nullptr;
}

}  // namespace

RankingManagerGlobal::RankingManagerGlobal(RankingManager* semanal, RankingManager* mensual, lm::Node* n)
    : paneles{semanal, mensual}, contenido(n) {}

void RankingManagerGlobal::Open() {
    // One screen, one set of requests: both panels draw from the same replies.
    if (ZebAnalytics::instance) ZebAnalytics::instance->ShowRanking();
    if (Services::instance) {
        Services::instance->GetRanking(false);  // the panels show the kept summary until this arrives
        Services::instance->GetListaAmigosRanking();
        Services::instance->GetRetos();
    }
}

// Begins on the weekly panel. A player who signed in to the network earlier gets the friends
// requested straight away, with no button press.
void RankingManagerGlobal::Start() {
    Muestra(0);
    StartRoutine(PistaDeScroll(), "PistaDeScroll");
    lm::SocialNetwork& red = lm::SocialNetwork::Get();
    // While the network's own screens cover the game, the game's time stands still.
    if (!red.IsInitialized())
        red.Init([&red](bool ok) { ok ? red.ActivateApp() : lm::Log::Warning("Couldn't initialize"); },
                 [](bool gameShown) { lm::Time::SetTimeScale(gameShown ? 1.f : 0.f); });
    if (Services::instance && Services::instance->Social().facebookYainiciado) LlamadasRedSocial();
}

// Cancelling is tested before failure, so that closing the sign-in screen is not logged as an
// error.
void RankingManagerGlobal::FacebookLogin() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    lm::SocialNetwork::Get().LogInWithReadPermissions(
        {"public_profile", "email", "user_friends"}, [](const lm::SocialLoginResult& r) {
            if (r.cancelled) return;  // nothing changes
            if (!r.loggedIn) {
                lm::Log::Warning("Social sign-in failed: ", r.error);
                return;
            }
            // Recorded before the live scene is looked up, so the sign-in counts even if the
            // player has already left the ranking.
            if (Services::instance) Services::instance->MarcaRedSocialIniciada();
            if (RankingManagerGlobal* vivo = RankingVivo()) vivo->LlamadasRedSocial();
        });
}

// The buttons are hidden before any reply arrives and stay hidden if a request fails. The picture
// and the friends are independent requests, so neither waits for the other.
void RankingManagerGlobal::LlamadasRedSocial() {
    for (RankingManager* p : paneles)
        if (p)
            for (lm::Node* b : {p->facebookButton, p->facebookButton2})
                if (b) b->SetActive(false);
    lm::SocialNetwork& red = lm::SocialNetwork::Get();
    red.GraphRequest("/me/picture?type=med", [](const lm::SocialGraphResult& r) {
        if (r.Ok() && !r.bytes.empty()) CambioDeNombre::GuardaFoto(r.bytes);
    });
    red.GraphRequest("/me/friends", [](const lm::SocialGraphResult& r) {
        RankingManagerGlobal* vivo = RankingVivo();
        if (!vivo) return;
        if (!r.Ok()) lm::Log::Warning("Social friends: ", r.error);
        // A failed request is handled as an empty object, so the panels still rebuild their
        // friends, just without any from the network.
        vivo->AmigosRed(r.Ok() ? r.text : "{}");
    });
}

// Text that cannot be parsed is treated like an empty reply: no rows, no downloads and no request
// for points.
void RankingManagerGlobal::AmigosRed(const std::string& respuesta) {
    const std::optional<lm::Json> raiz = lm::ParseJson(respuesta);
    const lm::Json vacio = lm::Json::object();
    const std::vector<ranking::FilaRanking> filas = ranking::FilasDeAmigosRed(raiz ? *raiz : vacio);
    std::vector<std::string> ids;
    for (const ranking::FilaRanking& f : filas)
        ids.push_back(f.idRed);
    // The panels get their rows before the downloads and the points request start, because
    // FotoAmigoRed and AsignaPuntosSocial find a friend by idRed and would match nothing in an
    // empty list. Each panel receives its own copy.
    for (RankingManager* p : paneles)
        if (p) p->AmigosRedSocial(filas);
    // The address is nested as picture, data, url in each entry. A friend without one keeps the
    // row but starts no download.
    for (const lm::Json& e : reply::ArrayOrEmpty(raiz ? reply::Field(*raiz, "data") : reply::Null())) {
        const std::string url =
            reply::Text(reply::Field(reply::Field(reply::Field(e, "picture"), "data"), "url"));
        if (!url.empty()) DescargaFoto(reply::Text(reply::Field(e, "id")), url);
    }
    if (Services::instance && !ids.empty()) Services::instance->RankingSocial(ids);
}

// An id such as "a/../b7" is reduced to "ab7" and gives AmigoRed_ab7.png. An id with no letters or
// digits leaves no name, so nothing is downloaded.
void RankingManagerGlobal::DescargaFoto(const std::string& idRed, const std::string& url) {
    // The file is named by the id's letters and digits only: an id from outside never picks the path.
    std::string nombre;
    std::copy_if(idRed.begin(), idRed.end(), std::back_inserter(nombre),
                 [](unsigned char c) { return std::isalnum(c) != 0; });
    if (nombre.empty()) return;
    const std::string path = lm::Paths::DataFile("AmigoRed_" + nombre.substr(0, 64) + ".png");
    // The id and the path are copied into the callback because the arguments no longer exist when
    // the download ends.
    lm::ImageSearch::Download(url, [idRed, path](bool ok, const std::string& bytes) {
        RankingManagerGlobal* vivo = RankingVivo();
        // The tests run from left to right, so nothing is written when the scene has gone or the
        // download failed. The panels learn the path only once the file has been written.
        if (!vivo || !ok || !HomeLayoutFotos::EscribeAtomico(path, bytes)) return;
        for (RankingManager* p : vivo->paneles)
            if (p) p->FotoAmigoRed(idRed, path);
    });
}

void RankingManagerGlobal::MuestraSemanal() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    Muestra(0);
}

void RankingManagerGlobal::MuestraMensual() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    Muestra(1);
}

// The tipo is also the index in paneles: 0 weekly, 1 monthly. Only the visibility and the button
// colours change; the hidden panel keeps its data.
void RankingManagerGlobal::Muestra(int tipo) {
    for (int i = 0; i < 2; ++i)
        if (paneles[i]) paneles[i]->panel->SetActive(i == tipo);
    auto marca = [](lm::Node* b, bool elegido) {
        if (b && b->image) b->image->color = elegido ? lm::palette::kGold : lm::palette::kPanelDarkEdge;
    };
    marca(semanalButton, tipo == 0);
    marca(mensualButton, tipo == 1);
}

// Swings the container from 0 to -150, to 0 and to -150 again, then settles it at the position it
// had on entry. That position must be saved before x is set to 0.
lm::Routine RankingManagerGlobal::PistaDeScroll() {
    const float inicio = contenido->position.x;
    contenido->position.x = 0;
    // Three half-swings to the left and back tell the player there is more to see.
    for (int i = 0; i < 3; ++i) {
        // The wait below equals the tween's 0.5 seconds, so each swing starts where the previous
        // one ended.
        lm::Tweens::MoveX(contenido, i % 2 == 0 ? -150.f : 0.f, 0.5f).SetEase(lm::Ease::InOutSine);
        co_await lm::WaitSeconds(0.5f);
    }
    lm::Tweens::MoveX(contenido, inicio, 0.3f).SetEase(lm::Ease::InOutSine);
}

// The hidden panel is refilled too, so changing the period needs no new request.
void RankingManagerGlobal::RankingRecibido() {
    for (RankingManager* p : paneles)
        if (p) p->Rellena();
}

void RankingManagerGlobal::ObtenerListaDeAmigosCB() {
    for (RankingManager* p : paneles)
        if (p) p->ObtenerListaDeAmigosCB();
}

void RankingManagerGlobal::OrganizaRetos() {
    for (RankingManager* p : paneles)
        if (p) p->OrganizaRetos();
}

// Only the visible panel shows the message, since it is a short timed notice that would run unseen
// on the other.
void RankingManagerGlobal::CodigoAmigo(int result) {
    for (RankingManager* p : paneles)
        if (p && p->panel->ActiveSelf()) p->CodigoAmigo(result);
}

// Each panel holds its own copy of the network friends, so both have to be told.
void RankingManagerGlobal::AsignaPuntosSocial(const std::string& facebookId, int points,
                                              const std::string& userId) {
    for (RankingManager* p : paneles)
        if (p) p->AsignaPuntosSocial(facebookId, points, userId);
}
