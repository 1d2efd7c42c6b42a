#pragma once
// One person's row in the friend, ranking, rematch and present lists: name, points, picture and the
// buttons of what the player can do with that person. The row's state (a plain value, `EstadoAmigo`)
// decides which buttons show; the screen that owns the rows binds what the buttons do through
// `Acciones`, so the social screen and the rankings share the row.
#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Node.h"

enum class EstadoAmigo {
    Standart,            // challenge
    Sugerencia,          // add, hide
    PuedeRecibirRegalo,  // send a present
    RegaloEnviado,       // send a present, not interactable
    TeEnviaRegalo,       // collect a present
    Retada,              // challenged, waiting for the other player
    TeReta,              // accept a challenge
    ResultadosDisponibles,
    SinRetos,  // the player's own row: no challenge buttons
};

enum class BotonAmigo {
    Retar,
    AceptarReto,
    VerResultados,
    Retado,
    EnviarRegalo,
    RecibirRegalo,
    Add,
    Ocultar
};

// The buttons a row in that state shows; every other button of the row is hidden.
std::vector<BotonAmigo> BotonesDe(EstadoAmigo estado);

class Amigo {
public:
    struct Acciones {
        std::function<void(Amigo&)> retar, aceptarReto, verResultados, enviarRegalo, recibirRegalo, add,
            ocultar;
    };

    // Builds an empty row node `nombreNodo` under `contenedor`, at `y` in the list, and wraps it.
    static constexpr float kAlto = 150, kAncho = 960;
    Amigo(lm::Node* contenedor, const std::string& nombreNodo, float y);

    void Conecta(const Acciones& acciones);
    void SetDatos(const std::string& nombreVisto, const std::string& puntosVistos);
    void SetPuntos(const std::string& puntosVistos);
    // The person's picture file in place of the initial; empty goes back to the initial.
    void SetFoto(const std::string& archivo);
    const std::string& Foto() const { return archivoFoto; }

    // ---- Row states ----
    void PersonaStandart();
    void PersonaSugerencia();
    void SetPersonaRegalo();
    void PersonaQuePuedeRecibirRegalo();
    void DesactivarRetos();
    void PersonaRetada();
    void PersonaQueTeReta(const std::string& id, const std::string& puntos, const std::string& semilla);
    // A finished challenge: its prize and both sides' points, seen from the player `miId`.
    void ResultadosDisponibles(const lm::Json& reto, const std::string& miId);
    void RegaloEnviado();
    void PersonaQueTeEnviaRegalo(int tipo, int cantidad, const std::string& id);

    EstadoAmigo Estado() const { return estado; }
    lm::Node* Fila() const { return fila; }
    lm::Node* Boton(BotonAmigo boton) const;
    // Whether the row belongs in its list; a row in the list but scrolled far out of view is left out
    // of the frame (`EnVista`) and still counts as shown.
    bool Visible() const { return visible; }
    void SetVisible(bool visible);
    void EnVista(bool enVista);
    void SetY(float y);
    float Y() const { return fila->position.y; }

    // ---- What the row knows ----
    std::string id, userID, nombre, puntos;
    bool personaRegalo = false;
    bool personaRetada = false, personaQueTeReta = false, personaResultadosDisponibles = false;
    std::string idReto, puntosReto, semillaReto;
    std::string tipo_reward, cantidad_reward, idRetoResultado, puntosTuyos, puntosAmigo;
    lm::Json challengerMatch, challengedMatch, challengerUser, challengedUser;
    std::string rewardRecibido, cantidadRecibida, idRegalo;

private:
    void Pinta(EstadoAmigo nuevo);
    void PintaEnviar() const;
    void Liga(BotonAmigo boton) const;
    lm::Node* fila = nullptr;
    lm::Node *foto = nullptr, *nombreText = nullptr, *puntosText = nullptr, *inicial = nullptr;
    std::string archivoFoto;
    bool visible = true;
    mutable std::vector<lm::Node*> botones;  // by BotonAmigo; null until first shown
    Acciones acciones;
    EstadoAmigo estado = EstadoAmigo::Standart;
};
