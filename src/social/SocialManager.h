#pragma once
// The social screen ("Social"): friends (the server's, the social network's and three suggestions from
// the ranking), the ranking players to challenge with the rematch view, and the presents to send and to
// collect. Rows are rebuilt from the server's lists on every visit; each reply marks them.
#include <memory>
#include <string>
#include <vector>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "social/FilasAmigos.h"
#include "social/FotosAmigos.h"

class VentanaRetar;
class VentanaAceptarReto;
class VentanaResultadosRetos;
class VentanaEnviarRegalos;
class VentanaRegaloRecibido;
class VentanaInvitarAmigos;

class SocialManager : public lm::Controller,
                      public FriendsReplyTarget,
                      public SocialReplyTarget,
                      public InviteWindowReplyTarget {
public:
    ~SocialManager() override;

    void Open() override;
    void Start() override;
    void Update() override;

    // ---- Buttons ----
    void FriendsRanking();
    void GlobalRanking();
    void FreeRewards();
    void SolicitudesEnviadas();
    void SolicitudesRecibidas();
    void FacebookLogin();
    void VolverALaIsla();
    void Tienda();
    void BuscarRival();
    void RevanchaButton();
    void RetarJugadoresRankingButton();
    void VerPremios();
    void AbrirInvitar();

    // ---- Row buttons ----
    void IniciarReto(Amigo& fila);
    void AceptarReto(Amigo& fila);
    void VerResultados(Amigo& fila);
    void EnviarRegalo(Amigo& fila);
    void RecibirRegalo(Amigo& fila);
    void AddFriend(Amigo& fila);
    void Ocultar(Amigo& fila);

    // ---- Replies ----
    void ObtenerListaDeAmigosCB() override;
    void OrganizaRetos() override;
    void CodigoAmigo(int result) override;
    void AsignaPuntosSocial(const std::string& facebookId, int points, const std::string& userId) override;
    void MuestraRevanchas() override;
    void RegaloYaEnviado(const std::string& receivingUserId) override;
    void RegaloRecibido(const std::string& sendingUserId, int rewardType, int rewardAmount,
                        const std::string& presentId) override;
    void RellenaPremiosInvitar() override;
    // The social network's friends ("/me/friends" reply text).
    void AmigosRedSocial(const std::string& respuesta);

    // ---- The lists ----
    std::unique_ptr<FilasAmigos> amigos, ranking, regalosEnviar, regalosRecibir, revancha;
    std::vector<Amigo*> listaAmigos, rankingGlobal, listaRevancha, listaRevanchaRecibidos;
    std::vector<Amigo*> amigosRegalos, amigosRegalosRecibir;

    VentanaRetar* ventanaRetar = nullptr;
    VentanaAceptarReto* ventanaAceptarReto = nullptr;
    VentanaResultadosRetos* ventanaResultados = nullptr;
    VentanaEnviarRegalos* ventanaEnviarRegalos = nullptr;
    VentanaRegaloRecibido* ventanaRegaloRecibido = nullptr;
    VentanaInvitarAmigos* ventanaInvitar = nullptr;

private:
    Amigo::Acciones Acciones();
    void RellenaCabecera();
    void ConstruyeRanking();
    void ConstruyeSugerencias();
    void LlamadasRedSocial();
    void PideFoto(Amigo& fila, const std::string& url);
    void MarcaReto(Amigo& fila, const lm::Json& reto, bool hecho);
    void Tab(int cual);
    void MuestraVacios();
    void Bind(const std::string& ruta, std::function<void()> fn);
    std::string MiId() const;

    lm::Node *tabs[3] = {}, *vistas[3] = {}, *subTabs[2] = {};
    lm::Node *vistaRevancha = nullptr, *vistaRetarRanking = nullptr, *facebookButton = nullptr;
    lm::Node *sinAmigos = nullptr, *sinRegalos = nullptr;
    FotosAmigos fotos;  // declared last: gone first, so no picture reply reaches a row being destroyed
};
