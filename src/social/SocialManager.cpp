/*
 * Runs the social screen: it turns the data held by Services into rows of friends, ranking,
 * rematches and presents, and turns taps on those rows into windows and requests. Open finds the
 * nodes and makes the lists, Start fills what it can and asks for the rest, and later calls
 * rebuild or mark rows. The FilasAmigos lists hold the rows, while the vectors and filasRed keep
 * plain pointers to them, so a pointer must go whenever its row does. Social-network friends live
 * in filasRed under their network id and are joined to the server's friends once their user id is
 * known.
 */
#include "social/SocialManager.h"

#include <unordered_set>

#include "backend/ReplyJson.h"
#include "backend/ScreenNames.h"
#include "backend/Services.h"
#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/SocialNetwork.h"
#include "platform/Time.h"
#include "progression/PantallaPendiente.h"
#include "services/ZebAnalytics.h"
#include "social/PiezasSociales.h"
#include "social/ReglasSociales.h"
#include "social/VentanaAceptarReto.h"
#include "social/VentanaEnviarRegalos.h"
#include "social/VentanaInvitarAmigos.h"
#include "social/VentanaRegaloRecibido.h"
#include "social/VentanaResultadosRetos.h"
#include "social/VentanaRetar.h"

namespace {

namespace pal = lm::palette;
using lm::Json;

ZebAnalytics* Analytics() {
    return ZebAnalytics::instance;
}

// Takes out the pointer only and does not touch the row, which its FilasAmigos list drops
// separately.
void Quita(std::vector<Amigo*>& lista, const Amigo* fila) {
    std::erase(lista, fila);
}

// The social screen now showing, if any: a social-network reply may arrive after it closed.
SocialManager* PantallaSocialViva() {
    lm::Scene* activa = lm::SceneManager::Get().Active();
    // Null when no scene is active or when the active one is another screen, so callers test the
    // result before using it.
    return activa ? activa->GetController<SocialManager>() : nullptr;
}

}  // namespace

SocialManager::~SocialManager() = default;

void SocialManager::Bind(const std::string& ruta, std::function<void()> fn) {
    // A path that names no node is passed over silently, so the names must match those given in
    // social_layout.
    if (lm::Node* n = Find(ruta)) n->Button().onClick = std::move(fn);
}

void SocialManager::Open() {
    // The five lists have to exist before Start, which uses the present lists without testing
    // them.
    amigos = std::make_unique<FilasAmigos>(Find("scrollViewFriends/contentScrollViewFriends"));
    ranking =
        std::make_unique<FilasAmigos>(Find("scrollViewRanking/vistaRetarRanking/contentScrollViewRanking"));
    revancha =
        std::make_unique<FilasAmigos>(Find("scrollViewRanking/vistaRevancha/contentScrollViewRevancha"));
    regalosEnviar = std::make_unique<FilasAmigos>(Find("scrollViewRewards/contentScrollViewRewardsEnviar"));
    regalosRecibir = std::make_unique<FilasAmigos>(Find("scrollViewRewards/contentScrollViewRewardsRecibir"));
    tabs[0] = Find("tabs/tabAmigos");
    tabs[1] = Find("tabs/tabRanking");
    tabs[2] = Find("tabs/tabRegalos");
    vistas[0] = Find("scrollViewFriends");
    vistas[1] = Find("scrollViewRanking");
    vistas[2] = Find("scrollViewRewards");
    subTabs[0] = Find("scrollViewRewards/SolicitudesEnviadas");
    subTabs[1] = Find("scrollViewRewards/SolicitudesRecibidas");
    vistaRevancha = Find("scrollViewRanking/vistaRevancha");
    vistaRetarRanking = Find("scrollViewRanking/vistaRetarRanking");
    facebookButton = Find("scrollViewFriends/facebookButton1");
    sinAmigos = Find("scrollViewFriends/sinAmigos");
    sinRegalos = Find("scrollViewRewards/sinRegalos");
    imagenUsuario = Find("imagenUsuario");
    inicialUsuario = Find("imagenUsuario/inicial");
    Bind("volverButton", [this] { VolverALaIsla(); });
    Bind("tiendaButton", [this] { Tienda(); });
    Bind("tabs/tabAmigos", [this] { FriendsRanking(); });
    Bind("tabs/tabRanking", [this] { GlobalRanking(); });
    Bind("tabs/tabRegalos", [this] { FreeRewards(); });
    Bind("scrollViewRewards/SolicitudesEnviadas", [this] { SolicitudesEnviadas(); });
    Bind("scrollViewRewards/SolicitudesRecibidas", [this] { SolicitudesRecibidas(); });
    Bind("scrollViewFriends/invitarButton", [this] { AbrirInvitar(); });
    Bind("scrollViewFriends/facebookButton1", [this] { FacebookLogin(); });
    Bind("scrollViewRanking/vistaRetarRanking/BuscarRival", [this] { BuscarRival(); });
    Bind("scrollViewRanking/vistaRetarRanking/RevanchaButton", [this] { RevanchaButton(); });
    Bind("scrollViewRanking/vistaRevancha/RetarJugadoresRankingButton",
         [this] { RetarJugadoresRankingButton(); });
}

void SocialManager::Start() {
    Services* s = Services::instance;
    lm::SocialNetwork& red = lm::SocialNetwork::Get();
    // Set up once and kept across visits. The callbacks hold no pointer to this screen, so they
    // may run after it has closed; the second one stops game time while the network covers the
    // game.
    if (!red.IsInitialized())
        red.Init([&red](bool ok) { ok ? red.ActivateApp() : lm::Log::Warning("Couldn't initialize"); },
                 [](bool gameShown) { lm::Time::SetTimeScale(gameShown ? 1.f : 0.f); });
    RellenaCabecera();
    // Tabs and empty labels are set before the Services test, so the screen has a definite state
    // even without Services.
    Tab(0);
    SolicitudesEnviadas();
    MuestraVacios();
    if (!s) return;
    if (s->Social().facebookYainiciado) LlamadasRedSocial();
    s->GetRevancha();
    s->GetListaAmigos();
    // Built at once from the ranking Services already holds, not from a reply, and before the
    // challenges are asked for, so its rows are there to be marked.
    ConstruyeRanking();
    s->GetRetos();
}

void SocialManager::Update() {
    // ReconciliaRed only raises this flag, so a thousand friends named in one frame cost one
    // layout, not a thousand. The ranking and rematch lists are left out because it does not touch
    // them.
    if (recolocar) {
        recolocar = false;
        for (FilasAmigos* lista : {amigos.get(), regalosEnviar.get(), regalosRecibir.get()})
            lista->Recoloca();
        MuestraVacios();
    }
    for (FilasAmigos* lista :
         {amigos.get(), ranking.get(), regalosEnviar.get(), regalosRecibir.get(), revancha.get()})
        if (lista) lista->Recorta();
}

std::string SocialManager::MiId() const {
    // Without Services the id is empty and so matches no person read from a list, since those
    // without an id are dropped.
    return Services::instance ? Services::instance->Profile().id : std::string();
}

void SocialManager::RellenaCabecera() {
    Services* s = Services::instance;
    if (!s) return;
    auto escribe = [this](const char* ruta, const std::string& texto) {
        if (lm::Node* n = Find(ruta)) n->SetText(texto);
    };
    // A negative balance is shown as 0: -1 coins reads "0".
    escribe("barra/coinsUsuarioPill/coinsUsuario", std::to_string(std::max(0, s->Wallet().userCoins)));
    escribe("barra/gemasUsuarioPill/gemasUsuario", std::to_string(std::max(0, s->Wallet().usergems)));
    escribe("barra/usosBoosterPill/usosBooster", std::to_string(std::max(0, s->DameUsosBoosterGenerales())));
    escribe("barra/copasUsuarioPill/copasUsuario", s->Ranking().copasRanking);
    escribe("nombreUsuario", social::NombreVisible(s->Profile().user));
    // The initial is taken from the name after control characters are dropped, so one of those
    // cannot become the initial. An empty name gives "?".
    escribe("imagenUsuario/inicial", social::Inicial(social::NombreVisible(s->Profile().user)));
    // Signed out of the social network, the player's own saved picture, else the initial.
    PintaFotoUsuario(s->Profile().userImage);
}

void SocialManager::PintaFotoUsuario(const std::string& archivo) {
    if (!imagenUsuario) return;
    // An empty file name clears the picture and brings the initial back. The name kept here is
    // also what FotoUsuario reads for the challenge window.
    imagenUsuario->Image().picture = archivo;
    imagenUsuario->Image().preserveAspect = true;
    if (inicialUsuario) inicialUsuario->SetActive(archivo.empty());
}

std::string SocialManager::FotoUsuario() const {
    return imagenUsuario ? imagenUsuario->Image().picture : std::string();
}

Amigo::Acciones SocialManager::Acciones() {
    Amigo::Acciones a;
    // Each callback captures this screen, so a row must not outlive it, and gets its row by
    // reference when tapped, so one set of actions suits rows in every list.
    a.retar = [this](Amigo& f) { IniciarReto(f); };
    a.aceptarReto = [this](Amigo& f) { AceptarReto(f); };
    a.verResultados = [this](Amigo& f) { VerResultados(f); };
    a.enviarRegalo = [this](Amigo& f) { EnviarRegalo(f); };
    a.recibirRegalo = [this](Amigo& f) { RecibirRegalo(f); };
    a.add = [this](Amigo& f) { AddFriend(f); };
    a.ocultar = [this](Amigo& f) { Ocultar(f); };
    return a;
}

// ---- Tabs ----

void SocialManager::Tab(int cual) {
    for (int i = 0; i < 3; ++i) {
        if (tabs[i]) tabs[i]->image->color = i == cual ? pal::kBingoGoldBottom : pal::kButtonSecondaryDark;
        if (vistas[i]) vistas[i]->SetActive(i == cual);
    }
    // Any change of tab also leaves the rematches, so coming back to the ranking tab starts at the
    // ranking list.
    if (vistaRevancha) vistaRevancha->SetActive(false);
    if (vistaRetarRanking) vistaRetarRanking->SetActive(true);
}

void SocialManager::FriendsRanking() {
    social::Boton();
    Tab(0);
}

void SocialManager::GlobalRanking() {
    social::Boton();
    Tab(1);
}

void SocialManager::FreeRewards() {
    social::Boton();
    Tab(2);
}

void SocialManager::SolicitudesEnviadas() {
    social::Boton();
    if (subTabs[0]) subTabs[0]->image->color = pal::kBingoGoldBottom;
    if (subTabs[1]) subTabs[1]->image->color = pal::kButtonSecondaryDark;
    regalosEnviar->Lista()->SetActive(true);
    regalosRecibir->Lista()->SetActive(false);
    MuestraVacios();
}

void SocialManager::SolicitudesRecibidas() {
    social::Boton();
    if (subTabs[0]) subTabs[0]->image->color = pal::kButtonSecondaryDark;
    if (subTabs[1]) subTabs[1]->image->color = pal::kBingoGoldBottom;
    regalosEnviar->Lista()->SetActive(false);
    regalosRecibir->Lista()->SetActive(true);
    MuestraVacios();
}

void SocialManager::MuestraVacios() {
    if (sinAmigos) sinAmigos->SetActive(amigos->Visibles() == 0);
    // The collect list's own active flag, set by SolicitudesEnviadas and SolicitudesRecibidas, is
    // the only record of which half is open. Visible rows are counted, not all rows, because
    // collect rows exist hidden before a present arrives.
    const bool recibir = regalosRecibir->Lista()->ActiveSelf();
    if (sinRegalos) sinRegalos->SetActive((recibir ? regalosRecibir : regalosEnviar)->Visibles() == 0);
}

void SocialManager::VolverALaIsla() {
    social::Boton();
    if (Services::instance) Services::instance->VeALaIslaQueToque();
}

void SocialManager::Tienda() {
    social::Boton();
    PantallaPendiente::Abrir(screens::kTiendaBoosters);
}

void SocialManager::RevanchaButton() {
    social::Boton();
    // These two subviews share one place, so they are always switched as a pair; Tab puts them
    // back.
    vistaRevancha->SetActive(true);
    vistaRetarRanking->SetActive(false);
}

void SocialManager::RetarJugadoresRankingButton() {
    social::Boton();
    vistaRevancha->SetActive(false);
    vistaRetarRanking->SetActive(true);
}

void SocialManager::VerPremios() {
    if (Services::instance) Services::instance->GetRetos();
}

void SocialManager::AbrirInvitar() {
    social::Boton();
    ventanaInvitar->Abrir();
}

// ---- Building the lists ----

void SocialManager::ConstruyeRanking() {
    // Dropping the rows leaves the pointers in rankingGlobal stale, so both are emptied together
    // before anything reads them. Services is used without a test here; Start calls this only
    // after making its own.
    ranking->Limpia();
    rankingGlobal.clear();
    const std::string yo = MiId();
    for (const social::Persona& p : social::RankingDe(Services::instance->Ranking().rankingParaSocial)) {
        Amigo& fila = ranking->Nueva(Acciones(), p.id);
        fila.id = fila.userID = p.id;
        fila.SetDatos(p.nombre, p.puntos);
        // The player keeps a place in the ranking, but that row offers no challenge.
        if (p.id == yo) fila.DesactivarRetos();
        rankingGlobal.push_back(&fila);
    }
    ranking->Recoloca();
}

// The order matters. idsAmigos is filled before ReconciliaRed reads it, network friends are
// settled before suggestions are chosen around them, and OrganizaRetos marks rows only once they
// all exist. The presents are asked for last, when there are rows to receive them.
void SocialManager::ObtenerListaDeAmigosCB() {
    Services* s = Services::instance;
    // Rows of the social network stay; the server's friends and the suggestions are built again.
    for (Amigo* f : listaAmigos)
        amigos->Quita(f);
    // Gathered first because Quita changes the list being walked. A suggestion that AddFriend made
    // a friend is in listaAmigos, so it has already been dropped above.
    std::vector<Amigo*> sugerencias;
    for (auto& f : amigos->Filas())
        if (f->Estado() == EstadoAmigo::Sugerencia) sugerencias.push_back(f.get());
    for (Amigo* f : sugerencias)
        amigos->Quita(f);
    listaAmigos.clear();
    auto quitaDelServidor = [this](std::vector<Amigo*>& lista, FilasAmigos& filas) {
        std::erase_if(lista, [&](Amigo* f) {
            // Asked first, since the test reads the row's id and the row is gone after Quita. Rows
            // that filasRed points to are left in place, so its pointers stay good.
            if (EsFilaDeRed(f)) return false;
            filas.Quita(f);
            return true;
        });
    };
    quitaDelServidor(amigosRegalos, *regalosEnviar);
    quitaDelServidor(amigosRegalosRecibir, *regalosRecibir);

    idsAmigos.clear();
    for (const social::Persona& p : social::AmigosDe(s->Social().listaDeAmigos)) {
        Amigo& fila = amigos->Nueva(Acciones(), p.id);
        fila.id = fila.userID = p.id;
        fila.SetDatos(p.nombre, p.puntos);
        listaAmigos.push_back(&fila);
        idsAmigos.insert(p.id);
        // The two rows go to different lists and vectors, so it does not matter which argument is
        // evaluated first.
        AplicaRegalos(NuevaFilaRegalo(*regalosEnviar, amigosRegalos, p.id, fila),
                      NuevaFilaRegalo(*regalosRecibir, amigosRegalosRecibir, p.id, fila));
    }
    // A social-network friend who is also a server friend now shows once.
    for (auto& [idRed, filas] : filasRed)
        ReconciliaRed(filas);
    // Runs after every network friend has been settled, and reads the user ids found there to
    // leave those people out.
    ConstruyeSugerencias();
    OrganizaRetos();
    amigos->Recoloca();
    regalosEnviar->Recoloca();
    regalosRecibir->Recoloca();
    MuestraVacios();
    // The new rows have already taken the waiting presents, so the store can be emptied before the
    // reply fills it again. The ids sent and collected are kept, so a collected present does not
    // come back.
    regalos.OlvidaRecibidos();
    s->GetRegalos();
}

// clave is the row's key in its list: server friends use the user id and network friends "red"
// plus the network id, so "12" and "red12" stay apart even when the digits agree.
Amigo& SocialManager::NuevaFilaRegalo(FilasAmigos& lista, std::vector<Amigo*>& filas,
                                      const std::string& clave, const Amigo& de) {
    Amigo& fila = lista.Nueva(Acciones(), clave);
    fila.id = de.id;
    fila.userID = de.userID;
    fila.SetDatos(de.nombre, de.puntos);
    fila.SetPersonaRegalo();
    // The present rows take a picture that has already arrived, as FotoDeRed may not run again for
    // this friend.
    if (!de.Foto().empty()) fila.SetFoto(de.Foto());
    // Collect rows wait hidden until a present from that friend arrives.
    if (&lista == regalosRecibir.get()) fila.SetVisible(false);
    filas.push_back(&fila);
    return fila;
}

void SocialManager::AplicaRegalos(Amigo& enviar, Amigo& recibir) {
    // Brings a row made late up to date with what is already known. An empty user id finds
    // nothing, because RegalosPendientes refuses to store one.
    if (regalos.HayEnviado(enviar.userID)) enviar.RegaloEnviado();
    if (const RegalosPendientes::Recibido* r = regalos.De(recibir.userID))
        recibir.PersonaQueTeEnviaRegalo(r->tipo, r->cantidad, r->id);
}

// The id only finds the entry; the pointers decide. A server friend whose id has the same digits
// as a network id is therefore not taken for a network row.
bool SocialManager::EsFilaDeRed(const Amigo* fila) const {
    auto it = filasRed.find(fila->id);
    if (it == filasRed.end()) return false;
    const FilasRed& r = it->second;
    return r.amigo == fila || r.enviar == fila || r.recibir == fila;
}

// People are taken from the rows on screen, not from the replies. The name and points of friends
// are not needed, since Sugerencias compares them by id alone.
void SocialManager::ConstruyeSugerencias() {
    Services* s = Services::instance;
    std::vector<social::Persona> rankingPersonas, amigosPersonas;
    for (Amigo* f : rankingGlobal)
        rankingPersonas.push_back({f->userID, f->nombre, f->puntos});
    for (Amigo* f : listaAmigos)
        amigosPersonas.push_back({f->userID, f->nombre, f->puntos});
    // A social-network friend who plays is no suggestion either.
    for (const auto& [idRed, filas] : filasRed)
        if (!filas.amigo->userID.empty()) amigosPersonas.push_back({filas.amigo->userID, "", ""});
    // Emptied and refilled along with the rows, so that ReconciliaRed can tell from this set
    // whether a suggestion has to be looked for.
    idsSugeridos.clear();
    for (const social::Persona& p : social::Sugerencias(
             rankingPersonas, amigosPersonas, MiId(), s->Social().retosHechos, s->Social().retosRecibidos)) {
        Amigo& fila = amigos->Nueva(Acciones(), p.id);
        // Only userID is set; AddFriend copies it to id when the suggestion becomes a friend.
        fila.userID = p.id;
        fila.SetDatos(p.nombre, p.puntos);
        fila.PersonaSugerencia();
        idsSugeridos.insert(p.id);
    }
}

void SocialManager::MarcaReto(Amigo& fila, const Json& reto, bool hecho) {
    // Rows that take no challenges, and suggestions, keep their state whatever the challenge says.
    if (fila.Estado() == EstadoAmigo::SinRetos || fila.Estado() == EstadoAmigo::Sugerencia) return;
    const bool terminado = social::RetoTerminado(reto);
    // An unseen result comes first, whichever side made the challenge. A received challenge that
    // is finished and already seen matches no branch and leaves the row as it was.
    if (terminado && social::RetoNoVisto(reto)) {
        fila.ResultadosDisponibles(reto, MiId());
    } else if (hecho) {
        fila.PersonaRetada();
    } else if (social::RetoPendiente(reto)) {
        const Json& partida = reply::Field(reto, "challenger_match");
        // The id, points and seed of the friend's match are given to the row, because AceptarReto
        // later has only the row to work from.
        fila.PersonaQueTeReta(reply::Text(reply::Field(reto, "id")),
                              reply::Text(reply::Field(partida, "points")),
                              reply::Text(reply::Field(partida, "seed")));
    }
}

void SocialManager::OrganizaRetos() {
    Services* s = Services::instance;
    if (!s) return;
    // Rows are matched to challenges by the whole user id, in the friends' and the ranking's lists.
    for (FilasAmigos* lista : {amigos.get(), ranking.get()}) {
        // Rows without a user id, such as network friends not yet named, are skipped. For each of
        // the others, the challenges made are applied first and the received ones after them, in
        // list order.
        for (auto& f : lista->Filas()) {
            if (f->userID.empty()) continue;
            for (const Json& reto : s->Social().retosHechos)
                if (social::IdRetado(reto) == f->userID) MarcaReto(*f, reto, true);
            for (const Json& reto : s->Social().retosRecibidos)
                if (social::IdRetador(reto) == f->userID) MarcaReto(*f, reto, false);
        }
    }
    // Rematch rows read the presence of each side's match from their own lists.
    auto marcaRevancha = [this](std::vector<Amigo*>& filas, const Json& retos, bool hechos) {
        for (Amigo* f : filas)
            for (const Json& reto : retos) {
                if ((hechos ? social::IdRetado(reto) : social::IdRetador(reto)) != f->userID) continue;
                // The player's match is on the challenger side in a challenge made and on the
                // challenged side in one received. With hechos false and only challenger_match
                // present, mio is false and suyo is true: the friend is waiting for the player.
                const bool mio = social::PartidaPresente(
                    reply::Field(reto, hechos ? "challenger_match" : "challenged_match"));
                const bool suyo = social::PartidaPresente(
                    reply::Field(reto, hechos ? "challenged_match" : "challenger_match"));
                if (mio && suyo) {
                    // A finished challenge whose result was already seen changes nothing, so the
                    // row stays open to a new one.
                    if (social::RetoNoVisto(reto)) f->ResultadosDisponibles(reto, MiId());
                } else if (mio) {
                    f->PersonaRetada();
                } else if (suyo) {
                    const Json& partida = reply::Field(reto, "challenger_match");
                    f->PersonaQueTeReta(reply::Text(reply::Field(reto, "id")),
                                        reply::Text(reply::Field(partida, "points")),
                                        reply::Text(reply::Field(partida, "seed")));
                }
            }
    };
    // Each vector is matched only against the list its rows were made from, so hechos holds for
    // all of its rows.
    marcaRevancha(listaRevancha, s->Social().retosHechosRevancha, true);
    marcaRevancha(listaRevanchaRecibidos, s->Social().retosRecibidosRevancha, false);
}

void SocialManager::MuestraRevanchas() {
    Services* s = Services::instance;
    // Clearing the list drops the rows both vectors point to, so the vectors are emptied with it.
    revancha->Limpia();
    listaRevancha.clear();
    listaRevanchaRecibidos.clear();
    auto fila = [&](const Json& entrada, const char* quien, std::vector<Amigo*>& lista) {
        const Json& user = reply::Field(entrada, quien);
        const std::string id = reply::Text(reply::Field(user, "id"));
        if (id.empty()) return;
        std::string puntos = reply::Text(reply::Field(entrada, "points"));
        // Points in retosPuntos take the place of those in the entry; if a person is listed there
        // twice, the last one counts. When both are empty the row shows "0".
        for (const Json& r : reply::ArrayOrEmpty(s->Social().retosPuntos))
            if (reply::Text(reply::Field(reply::Field(r, "user"), "id")) == id)
                puntos = reply::Text(reply::Field(r, "points"));
        Amigo& a = revancha->Nueva(Acciones(), id);
        a.id = a.userID = id;
        a.SetDatos(reply::Text(reply::Field(user, "name")), puntos.empty() ? "0" : puntos);
        lista.push_back(&a);
    };
    // Received challenges are added first, so their rows come before those of the challenges made.
    // Someone with several entries gets a row for each at this stage.
    for (const Json& e : s->Social().retosRecibidosRevancha)
        fila(e, "challenger_user", listaRevanchaRecibidos);
    for (const Json& e : s->Social().retosHechosRevancha)
        fila(e, "challenged_user", listaRevancha);
    // One rematch row per challenger with a result waiting.
    for (const Json& e : s->Social().retosRecibidosRevancha) {
        if (!social::RetoTerminado(e) || !social::RetoNoVisto(e)) continue;
        const std::string id = social::IdRetador(e);
        bool primera = true;
        // Walks a copy, because Quita shortens the vector. If challenger "12" has three rows, the
        // first stays and two go; a later entry from "12" finds one row and removes none.
        for (Amigo* a : std::vector<Amigo*>(listaRevanchaRecibidos)) {
            if (a->id != id) continue;
            if (primera) {
                primera = false;
                continue;
            }
            Quita(listaRevanchaRecibidos, a);
            revancha->Quita(a);
        }
    }
    // Marking waits until the extra rows are gone, so only the rows that stay are marked.
    OrganizaRetos();
    revancha->Recoloca();
}

// ---- Rows' buttons ----

void SocialManager::IniciarReto(Amigo& fila) {
    social::Boton();
    // A network friend the server has not named has no user id, so there is nobody to challenge.
    if (fila.userID.empty()) return;
    ventanaRetar->Abrir(fila.userID, fila.nombre, fila.Foto());
    if (Analytics()) {
        Analytics()->BotonRetar();
        Analytics()->SendMilestone("challenge_requested", true);
    }
}

void SocialManager::BuscarRival() {
    for (Amigo* f : rankingGlobal)
        if (f->Estado() == EstadoAmigo::Standart) {
            IniciarReto(*f);
            return;
        }
    social::Boton();
    PantallaPendiente::Aviso(social::T("sinRivales"));
}

void SocialManager::AceptarReto(Amigo& fila) {
    social::Boton();
    // The player's picture comes from the header, so the window shows whatever is painted there
    // now.
    ventanaAceptarReto->Init(fila.nombre, fila.Foto(), fila.idReto, fila.semillaReto, fila.puntosReto,
                             FotoUsuario());
    if (Analytics()) {
        Analytics()->BotonAceptarReto();
        Analytics()->SendMilestone("challenge_accepted", true);
    }
}

void SocialManager::VerResultados(Amigo& fila) {
    social::Boton();
    // The row keeps points as text, so they are turned into numbers, with 0 when there is none. A
    // tie such as 40 to 40 is shown as lost.
    const bool ganado = social::RetoGanado(
        {reply::IntOr(Json(fila.puntosTuyos), 0), reply::IntOr(Json(fila.puntosAmigo), 0)});
    ventanaResultados->Init(ganado, reply::IntOr(Json(fila.tipo_reward), 0), fila.cantidad_reward,
                            fila.puntosTuyos, fila.puntosAmigo);
    // Sent while the row still holds the challenge's id, before it goes back to the plain state
    // below.
    if (Services::instance) Services::instance->PostMandarRetoVisto(fila.idRetoResultado);
    if (Analytics()) Analytics()->BotonVerResultadosReto();
    // The result is shown once: the row offers a new challenge now.
    fila.personaResultadosDisponibles = false;
    fila.PersonaStandart();
}

void SocialManager::EnviarRegalo(Amigo& fila) {
    social::Boton();
    if (fila.userID.empty() || !Services::instance) return;
    // Copied because the reply may come after this row has been dropped in a rebuild; the callback
    // below keeps neither the row nor this screen.
    const std::string destino = fila.userID;
    fila.RegaloEnviado();
    // Remembered outside the row too, so a row built again during this visit still shows the
    // present as sent.
    regalos.Enviado(destino);
    if (Analytics()) Analytics()->BotonEnviarRegalo();
    // The server already has this friendship, so the window can open at once.
    if (idsAmigos.count(destino)) {
        ventanaEnviarRegalos->Init(destino);
        return;
    }
    // A friend from the social network only: the server gives presents to its friends, so the friendship
    // is made first, and the window opens once the server has it.
    Services::instance->PostAddFriend(destino, [destino] {
        if (SocialManager* social = PantallaSocialViva()) social->ventanaEnviarRegalos->Init(destino);
    });
}

void SocialManager::RecibirRegalo(Amigo& fila) {
    social::Boton();
    if (Analytics()) Analytics()->BotonRecibirRegalo();
    // The window, the request and the store all read the row first; dropping it comes last, since
    // fila refers to nothing after that.
    ventanaRegaloRecibido->Init(reply::IntOr(Json(fila.rewardRecibido), 0), fila.cantidadRecibida);
    if (Services::instance) Services::instance->PostRecibirRegalo(fila.idRegalo);
    // Records the present's id as collected, so a reply asked for earlier cannot offer it again.
    regalos.Recogido(fila.userID);
    // A network friend's entry also points to this row and would be left with a stale pointer. The
    // row itself is compared because a server friend could share the id.
    if (auto it = filasRed.find(fila.id); it != filasRed.end() && it->second.recibir == &fila)
        it->second.recibir = nullptr;
    Quita(amigosRegalosRecibir, &fila);
    regalosRecibir->Quita(&fila);
    MuestraVacios();
}

void SocialManager::AddFriend(Amigo& fila) {
    social::Boton();
    if (fila.userID.empty() || !Services::instance) return;
    Services::instance->PostAddFriend(fila.userID);
    // The row stays where it is and becomes an ordinary friend. Being in listaAmigos, it is
    // replaced by the server's own row at the next friend list, which also brings the present
    // rows.
    fila.id = fila.userID;
    fila.PersonaStandart();
    listaAmigos.push_back(&fila);
}

void SocialManager::Ocultar(Amigo& fila) {
    social::Boton();
    amigos->Quita(&fila);
    MuestraVacios();
}

// ---- Presents ----

void SocialManager::RegaloYaEnviado(const std::string& receivingUserId) {
    // Stored even when no row matches, so a row made later picks it up through AplicaRegalos.
    regalos.Enviado(receivingUserId);
    for (Amigo* f : amigosRegalos)
        if (f->userID == receivingUserId) {
            f->RegaloEnviado();
            return;
        }
}

void SocialManager::RegaloRecibido(const std::string& sendingUserId, int rewardType, int rewardAmount,
                                   const std::string& presentId) {
    // A later present from the same friend replaces the earlier one: one row per friend.
    regalos.Recibe(sendingUserId, {rewardType, rewardAmount, presentId});
    // Read back instead of using the arguments, because Recibe refuses a present already
    // collected. In that case r is null, or an earlier present still waiting, and the row shows
    // what is really stored.
    const RegalosPendientes::Recibido* r = regalos.De(sendingUserId);
    for (Amigo* f : amigosRegalosRecibir)
        if (r && f->userID == sendingUserId) {
            f->PersonaQueTeEnviaRegalo(r->tipo, r->cantidad, r->id);
            break;
        }
    // Setting the present can turn a hidden row into a visible one, so the list is laid out and
    // the empty label checked again.
    regalosRecibir->Recoloca();
    MuestraVacios();
}

// ---- Friend codes and invitations ----

void SocialManager::CodigoAmigo(int result) {
    // The numbers are those of ResultadoCodigo: 0 is added, 1 a wrong code, 2 already friends.
    // Only 0 changes the friends, so only then is the list asked for.
    ventanaInvitar->MuestraResultado(result);
    // A new friend shows in the list at once.
    if (result == 0 && Services::instance) Services::instance->GetListaAmigos();
}

void SocialManager::RellenaPremiosInvitar() {
    ventanaInvitar->RellenaPremiosInvitar();
}

// ---- The social network ----

void SocialManager::FacebookLogin() {
    social::Boton();
    if (Analytics()) Analytics()->BotonFacebookSocial();
    lm::SocialNetwork::Get().LogInWithReadPermissions(
        {"public_profile", "email", "user_friends"}, [](const lm::SocialLoginResult& r) {
            // Tested before loggedIn, so a player who backs out is logged as information and not
            // as a failure.
            if (r.cancelled) {
                lm::Log::Info("User cancelled login");
                return;
            }
            if (!r.loggedIn) {
                lm::Log::Warning("Social sign-in failed: ", r.error);
                return;
            }
            std::string permisos;
            for (const std::string& p : r.grantedPermissions)
                permisos += p + " ";
            lm::Log::Info("Granted permissions: ", permisos);
            // Recorded in Services whether or not this screen is still open; only the requests for
            // friends and picture need a live screen.
            if (Services::instance) Services::instance->MarcaRedSocialIniciada();
            if (SocialManager* social = PantallaSocialViva()) social->LlamadasRedSocial();
        });
}

void SocialManager::LlamadasRedSocial() {
    if (facebookButton) facebookButton->SetActive(false);
    PideFotoUsuario();
    lm::SocialNetwork::Get().GraphRequest("/me/friends", [](const lm::SocialGraphResult& r) {
        SocialManager* social = PantallaSocialViva();
        if (!social) return;
        if (!r.Ok()) {
            lm::Log::Warning("Social friends: ", r.error);
            // An empty reply adds no rows, but the steps after the rows still run, the
            // RankingSocial call among them.
            social->AmigosRedSocial("{}");
            return;
        }
        social->AmigosRedSocial(r.text);
    });
}

void SocialManager::AmigosRedSocial(const std::string& respuesta) {
    std::vector<std::string> ids;
    // Thousands of friends: the rows already there are looked up once, not once per friend.
    std::unordered_set<std::string> yaEstan;
    for (const auto& f : amigos->Filas())
        yaEstan.insert(f->id);
    const std::optional<Json> root = lm::ParseJson(respuesta);
    for (const Json& e : reply::ArrayOrEmpty(root ? reply::Field(*root, "data") : reply::Null())) {
        const std::string id = reply::Text(reply::Field(e, "id"));
        // One insert does both checks: an id already on a row and an id repeated in the reply are
        // both skipped. If "7" is listed twice, the second insert fails and no second row is made.
        if (id.empty() || !yaEstan.insert(id).second) continue;
        Amigo& fila = amigos->Nueva(Acciones(), "red" + id);
        fila.id = id;
        fila.SetDatos(reply::Text(reply::Field(e, "name")), "");
        // Not yet known as a player: nothing to challenge and no present to send until the server names
        // the account; its present rows are made then.
        fila.DesactivarRetos();
        // The entry must exist before the picture is asked for: with a picture already stored,
        // PideFoto calls FotoDeRed at once, and that looks the friend up here.
        filasRed[id].amigo = &fila;
        PideFoto(id, reply::Text(reply::Field(reply::Field(reply::Field(e, "picture"), "data"), "url")));
        ids.push_back(id);
    }
    amigos->Recoloca();
    MuestraVacios();
    // The ids are those of the rows just added; AsignaPuntosSocial is where a network id is later
    // given its user id and points.
    if (Services::instance) Services::instance->RankingSocial(ids);
}

void SocialManager::PideFoto(const std::string& idRed, const std::string& url) {
    // A file name returned here is painted at once; otherwise the callback brings it later. The
    // callback keeps the id and not the row, so the rows are looked up afresh when it runs.
    const std::string guardada =
        fotos.Pide(idRed, url, [this, idRed](const std::string& archivo) { FotoDeRed(idRed, archivo); });
    if (!guardada.empty()) FotoDeRed(idRed, guardada);
}

void SocialManager::FotoDeRed(const std::string& idRed, const std::string& archivo) {
    auto it = filasRed.find(idRed);
    if (it == filasRed.end()) return;
    FilasRed& r = it->second;
    // Kept in the entry because ReconciliaRed may need it later, when the friend turns out to be a
    // server friend as well.
    r.foto = archivo;
    for (Amigo* f : {r.amigo, r.enviar, r.recibir})
        if (f) f->SetFoto(archivo);
    // Shown through the server's rows when the server knows the friend too.
    const std::string& uid = r.amigo->userID;
    if (uid.empty() || !idsAmigos.count(uid)) return;
    for (std::vector<Amigo*>* lista : {&listaAmigos, &amigosRegalos, &amigosRegalosRecibir})
        for (Amigo* f : *lista)
            if (f->userID == uid) f->SetFoto(archivo);
}

void SocialManager::AsignaPuntosSocial(const std::string& facebookId, int points, const std::string& userId) {
    // Thousands of entries: the friend's rows are found by the whole id, at once.
    auto it = filasRed.find(facebookId);
    // Entries for people without a row, or without an account in the game, are ignored.
    if (it == filasRed.end() || userId.empty()) return;
    FilasRed& r = it->second;
    for (Amigo* f : {r.amigo, r.enviar, r.recibir})
        if (f) {
            // The present rows are updated as well if an earlier call already made them.
            f->userID = userId;
            f->SetPuntos(std::to_string(points));
        }
    // Being named opens the row to challenges. The player's own account stays closed, and
    // ReconciliaRed hides it.
    if (r.amigo->Estado() == EstadoAmigo::SinRetos && userId != MiId()) r.amigo->PersonaStandart();
    ReconciliaRed(r);
}

// Decides which row stands for a person known by both ids. If network friend "7" is user "12" and
// "12" is a server friend, the network row is hidden and its present rows go. If not, the row
// shows and gets present rows of its own. It runs again at each friend list, so the choice can
// change either way.
void SocialManager::ReconciliaRed(FilasRed& r) {
    const std::string& uid = r.amigo->userID;
    if (uid.empty()) return;  // not known as a player
    const bool repetida = idsAmigos.count(uid) > 0 || uid == MiId();
    r.amigo->SetVisible(!repetida);
    // Nor is the same person offered as a suggestion (looked for only when it is one: thousands of
    // friends are named at once).
    if (idsSugeridos.erase(uid))
        for (auto& f : amigos->Filas())
            if (f->Estado() == EstadoAmigo::Sugerencia && f->userID == uid) {
                // Quita changes the list being walked, so the loop has to end here; a person is
                // suggested only once, so nothing is missed.
                amigos->Quita(f.get());
                break;
            }
    if (repetida) {
        // Goes before the picture is handed over: it sets the two pointers to null, and FotoDeRed
        // would otherwise reach rows already dropped.
        QuitaRegalosRed(r);
        if (!r.foto.empty()) FotoDeRed(r.amigo->id, r.foto);
    } else if (!r.enviar) {
        // Made once: with enviar set, later calls keep the rows there are. Both use the network
        // key, so they cannot clash with a server friend's rows.
        r.enviar = &NuevaFilaRegalo(*regalosEnviar, amigosRegalos, "red" + r.amigo->id, *r.amigo);
        r.recibir = &NuevaFilaRegalo(*regalosRecibir, amigosRegalosRecibir, "red" + r.amigo->id, *r.amigo);
        AplicaRegalos(*r.enviar, *r.recibir);
    }
    recolocar = true;
}

void SocialManager::QuitaRegalosRed(FilasRed& r) {
    if (r.enviar) {
        // Each pointer leaves its vector before the list drops the row.
        Quita(amigosRegalos, r.enviar);
        regalosEnviar->Quita(r.enviar);
    }
    if (r.recibir) {
        Quita(amigosRegalosRecibir, r.recibir);
        regalosRecibir->Quita(r.recibir);
    }
    // Null tells ReconciliaRed that the rows are gone, so it can make them again if the person is
    // no longer a server friend.
    r.enviar = r.recibir = nullptr;
}

// ---- The player's own picture ----

void SocialManager::PideFotoUsuario() {
    lm::SocialNetwork& red = lm::SocialNetwork::Get();
    // With redirect=false the network answers with JSON naming the picture's address instead of
    // the picture itself. The account's id is taken now, so the picture is stored under the
    // account that asked even if another signs in before the reply.
    red.GraphRequest("/me/picture?type=med&redirect=false",
                     [idRed = red.UserId()](const lm::SocialGraphResult& r) {
                         SocialManager* social = PantallaSocialViva();
                         if (!social) return;
                         if (!r.Ok()) {
                             lm::Log::Warning("Social picture: ", r.error);
                             return;
                         }
                         social->MuestraFotoUsuario(idRed, social::DireccionFotoPropia(r.text));
                     });
}

void SocialManager::MuestraFotoUsuario(const std::string& idRed, const std::string& url) {
    if (url.empty()) {
        lm::Log::Info("Social picture: the account has none; the header keeps its picture");
        return;
    }
    // Cached like a friend's, under the account's own id; the header keeps what it shows meanwhile.
    const std::string guardada = fotos.Pide(
        idRed.empty() ? "me" : idRed, url, [this](const std::string& archivo) { PintaFotoUsuario(archivo); });
    // A picture already stored is painted at once; otherwise the callback above paints it when it
    // arrives.
    if (!guardada.empty()) PintaFotoUsuario(guardada);
}
