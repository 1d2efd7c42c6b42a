#pragma once
// One person's row in a ranking list: position or medal, name, trophies and the one challenge button its
// state allows. The row is a view: a pooled row is set up again for whichever entry scrolls into it, so
// every setting resets what the previous entry left.
#include <string>

#include "platform/Node.h"
#include "ranking/RankingModel.h"

class UsuarioRanking {
public:
    static constexpr float kAlto = 120;  // a row and its gap in the list

    // Builds the row's nodes under `padre` as <nombreNodo>.
    static UsuarioRanking Construye(lm::Node* padre, const std::string& nombreNodo, lm::Vec2 pos);

    // Name and points; then, except on friends' rows, the position and its styling. The player's own row
    // (same name) takes the player's background and hides every challenge button.
    void Init(const std::string& nombreFila, const std::string& puntosFila, int posicionFila,
              const std::string& nombreJugador);
    // The player has no row in this list.
    void NoRank();
    // Shows the one button the challenge state allows; none on the player's own row, nor on a row with no
    // game account to challenge.
    void PintaReto(ranking::EstadoReto estado);
    // The row's picture file, or the drawn face when `path` is empty.
    void PonFoto(const std::string& path);

    lm::Node* raiz = nullptr;
    lm::Node *nombre = nullptr, *nombrePrimero = nullptr, *puntos = nullptr, *posicion = nullptr,
             *posicionHolder = nullptr, *puntosHolder = nullptr;
    lm::Node *iconoPrimero = nullptr, *iconoSegundo = nullptr, *iconoTercero = nullptr, *estrellas = nullptr;
    lm::Node *fondo = nullptr, *foto = nullptr, *noRank = nullptr;
    lm::Node *retarButton = nullptr, *aceptarRetoButton = nullptr, *verResultadosButton = nullptr,
             *retadoButton = nullptr;
    bool isFriend = false;
    bool esJugador = false;
    std::string userID;
};
