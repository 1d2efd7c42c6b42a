#pragma once
// One ranking panel, weekly or monthly (the scene's RankingManagerGlobal asks for the friends and the
// challenges once for both): the world, country and friends lists with their tabs, the
// player's own rows, the time left in the period, the header counters and the panel's buttons. The rows
// come from the ranking summary the backend client keeps; challenge states are painted over them when
// the challenge lists arrive.
#include <string>
#include <vector>

#include "platform/Routine.h"
#include "platform/Scene.h"
#include "ranking/AccionesReto.h"
#include "ranking/ListaRanking.h"
#include "ranking/RankingModel.h"
#include "ranking/UsuarioRanking.h"

class RankingManager : public lm::Controller {
public:
    enum class Pestana { Amigos, Pais, Mundo };

    RankingManager(int tipoDeRanking, lm::Node* panel);

    void Open() override;
    void Update() override;
    // Rebuilds the lists, the player's rows and the time frame from the ranking summary (on opening, and
    // again when a newer summary arrives); the tab shown stays.
    void Rellena();

    // Tabs and buttons.
    void ShowFriends();
    void ShowCountry();
    void ShowWorld();
    void Salir();
    void JugarOtraPartida();
    void IrATienda();
    void BuscarRival();

    // Called by the scene when replies arrive.
    void ObtenerListaDeAmigosCB();
    // The social network's friends join the friends' rows after the game's own.
    void AmigosRedSocial(std::vector<ranking::FilaRanking> filas);
    // The server named the game account and trophies of a network friend.
    void AsignaPuntosSocial(const std::string& idRed, int points, const std::string& userId);
    // A network friend's picture arrived.
    void FotoAmigoRed(const std::string& idRed, const std::string& path);
    void OrganizaRetos();
    void CodigoAmigo(int resultado);

    // The text the time frame shows now.
    std::string TextoCuentaAtras() const;
    Pestana PestanaActiva() const { return pestana; }
    const std::vector<ranking::FilaRanking>& Mundo() const { return rankingGlobal; }
    const std::vector<ranking::FilaRanking>& Pais() const { return rankingPais; }
    const std::vector<ranking::FilaRanking>& Amigos() const { return listaAmigos; }

    const int tipoDeRanking;  // 0 weekly, 1 monthly
    lm::Node* panel;
    ListaRanking contentWorld, contentCountry, contentFriend;
    UsuarioRanking usuarioMundo, usuarioPais, objetoUsuario;
    lm::Node *coinsUser = nullptr, *gemas = nullptr, *copasUser = nullptr, *puntosConseguidos = nullptr,
             *usosBooster = nullptr;
    lm::Node *friendsButton = nullptr, *countryButton = nullptr, *worldButton = nullptr;
    lm::Node *marcoDeTiempo = nullptr, *time_ = nullptr, *jugarOtraVez = nullptr;
    lm::Node *hayAmigos = nullptr, *noHayAmigos = nullptr, *listaVacia = nullptr;
    lm::Node *facebookButton = nullptr, *facebookButton2 = nullptr;
    lm::Node *ventanaCodigoAmigo = nullptr, *textoCorrecto = nullptr, *textoFallo = nullptr,
             *textoYaAgregado = nullptr;
    float timeWait = 1;
    AccionesReto* acciones = nullptr;  // the scene's challenge windows, shared by both panels
    int posicionUser = 0;
    int64_t puntosUser = 0;

private:
    void Cabecera();
    void FilasPropias();
    void Pinta(Pestana cual);
    void IniciarReto(const ranking::FilaRanking& fila);
    void AceptarReto(const ranking::FilaRanking& fila);
    void VerResultados(ranking::FilaRanking& fila);
    void EnlazaLista(ListaRanking& lista, std::vector<ranking::FilaRanking>& filas);
    lm::Routine CuentaAtras();
    lm::Routine ScrollToUser();
    lm::Routine FilaFlotante(int indice);
    lm::Routine MuestraCodigo(lm::Node* texto);

    void MuestraAmigos();
    std::vector<ranking::FilaRanking> rankingGlobal, rankingPais, listaAmigos, amigosDelJuego, amigosRed;
    Pestana pestana = Pestana::Mundo;
    int64_t finPeriodo = 0;
    lm::RoutineHandle codigoAmigo, cuentaAtras;
};
