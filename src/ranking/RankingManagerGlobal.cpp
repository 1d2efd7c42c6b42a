#include "ranking/RankingManagerGlobal.h"

#include "backend/Services.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "ranking/RankingManager.h"
#include "services/SoundManager.h"
#include "services/ZebAnalytics.h"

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

void RankingManagerGlobal::Start() {
    Muestra(0);
    StartRoutine(PistaDeScroll(), "PistaDeScroll");
}

void RankingManagerGlobal::MuestraSemanal() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    Muestra(0);
}

void RankingManagerGlobal::MuestraMensual() {
    if (SoundManager::instance) SoundManager::instance->PlayButton();
    Muestra(1);
}

void RankingManagerGlobal::Muestra(int tipo) {
    for (int i = 0; i < 2; ++i)
        if (paneles[i]) paneles[i]->panel->SetActive(i == tipo);
    auto marca = [](lm::Node* b, bool elegido) {
        if (b && b->image) b->image->color = elegido ? lm::palette::kGold : lm::palette::kPanelDarkEdge;
    };
    marca(semanalButton, tipo == 0);
    marca(mensualButton, tipo == 1);
}

lm::Routine RankingManagerGlobal::PistaDeScroll() {
    const float inicio = contenido->position.x;
    contenido->position.x = 0;
    // Three half-swings to the left and back tell the player there is more to see.
    for (int i = 0; i < 3; ++i) {
        lm::Tweens::MoveX(contenido, i % 2 == 0 ? -150.f : 0.f, 0.5f).SetEase(lm::Ease::InOutSine);
        co_await lm::WaitSeconds(0.5f);
    }
    lm::Tweens::MoveX(contenido, inicio, 0.3f).SetEase(lm::Ease::InOutSine);
}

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

void RankingManagerGlobal::CodigoAmigo(int result) {
    for (RankingManager* p : paneles)
        if (p && p->panel->ActiveSelf()) p->CodigoAmigo(result);
}

void RankingManagerGlobal::AsignaPuntosSocial(const std::string&, int, const std::string&) {
    // The social network's friends are drawn on the social screen; the ranking's friends tab lists the
    // game's own friends.
}
