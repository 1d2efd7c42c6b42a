#pragma once
// The social screen ("Social"): friends (the server's, the social network's and three suggestions from
// the ranking), the ranking players to challenge with the rematch view, and the presents to send and to
// collect. Rows are rebuilt from the server's lists on every visit; each reply marks them.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/ReplyTargets.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "social/FilasAmigos.h"
#include "social/FotosAmigos.h"
#include "social/RegalosPendientes.h"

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
    // The header's picture file; empty while it shows the player's initial.
    std::string FotoUsuario() const;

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
    // A social-network friend's rows: the friends' row, and once the server names the account, its rows
    // in the two presents lists. A friend the server also knows shows once, by the server's rows.
    struct FilasRed {
        Amigo* amigo = nullptr;
        Amigo* enviar = nullptr;
        Amigo* recibir = nullptr;
        std::string foto;
    };

    Amigo::Acciones Acciones();
    void RellenaCabecera();
    void ConstruyeRanking();
    void ConstruyeSugerencias();
    void LlamadasRedSocial();
    void PideFoto(const std::string& idRed, const std::string& url);
    void FotoDeRed(const std::string& idRed, const std::string& archivo);
    void ReconciliaRed(FilasRed& filas);
    void QuitaRegalosRed(FilasRed& filas);
    bool EsFilaDeRed(const Amigo* fila) const;
    Amigo& NuevaFilaRegalo(FilasAmigos& lista, std::vector<Amigo*>& filas, const std::string& clave,
                           const Amigo& de);
    void AplicaRegalos(Amigo& enviar, Amigo& recibir);
    void PideFotoUsuario();
    void MuestraFotoUsuario(const std::string& idRed, const std::string& url);
    void PintaFotoUsuario(const std::string& archivo);
    void MarcaReto(Amigo& fila, const lm::Json& reto, bool hecho);
    void Tab(int cual);
    void MuestraVacios();
    void Bind(const std::string& ruta, std::function<void()> fn);
    std::string MiId() const;

    lm::Node *tabs[3] = {}, *vistas[3] = {}, *subTabs[2] = {};
    lm::Node *vistaRevancha = nullptr, *vistaRetarRanking = nullptr, *facebookButton = nullptr;
    lm::Node *sinAmigos = nullptr, *sinRegalos = nullptr;
    lm::Node *imagenUsuario = nullptr, *inicialUsuario = nullptr;
    std::unordered_map<std::string, FilasRed> filasRed;  // by social-network id
    std::unordered_set<std::string> idsAmigos;           // the server's friends' user ids
    std::unordered_set<std::string> idsSugeridos;        // the suggestions' user ids
    RegalosPendientes regalos;
    bool recolocar = false;  // rows were added or hidden: laid out again once, in the next update
    FotosAmigos fotos;       // declared last: gone first, so no picture reply reaches a row being destroyed
};
