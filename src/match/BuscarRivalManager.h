#pragma once
// The rival-search screen "BuscarRival": shows the player and the rival found for the match while the
// match screen loads in the background, then lets it show on the play button.
#include <memory>
#include "backend/ScreenNames.h"

#include "platform/Node.h"
#include "platform/Scene.h"

class RandomProfilePicture;
class GameManager;

class BuscarRivalManager : public lm::Controller {
public:
    static constexpr const char* kSceneName = "BuscarRival";  // screens::kBuscarRival

    BuscarRivalManager() = default;

    // Registers "BuscarRival" and the match screens with everything that lives beside the match
    // controller (rival, emoji faces, summary and, when switched on, the bot player).
    static void RegistraPantallas();
    // What the match screens get beside their own controllers.
    static void ExtiendePartida(lm::Scene& escena, GameManager& partida);
    // Builds the screen's nodes and controllers.
    static void Construye(lm::Scene& escena);

    void Open() override;
    void Update() override;

    lm::Node* nombreTU = nullptr;
    lm::Node* nombreRival = nullptr;
    lm::Node* userPicture = nullptr;
    lm::Node* tutorial = nullptr;
    std::shared_ptr<lm::AsyncLoad> cargaPartida;

    void Continuar();

    // "Game1Carton" for one card, else "GameMulticarton".
    static screens::ScreenName PantallaPartida(int numeroCartones);

private:
    lm::Node* estado = nullptr;     // "looking for a rival" / "rival found"
    lm::Node* indicador = nullptr;  // spinning while the search runs
    lm::Node* continuar = nullptr;
    bool continuado = false;
    bool encontrado = false;
};
