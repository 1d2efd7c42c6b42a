/*
 * Stateless rules over reply JSON and plain strings. The challenge tests all rest on whether each
 * side's match object is present, and fields are read through the reply helpers. Lists of people
 * go through one reader that drops entries without an id, and Sugerencias filters its result
 * against friends and challenges. The rest turns codes and counts into results, builds the share
 * texts and fits names for display.
 */
#include "social/ReglasSociales.h"

#include <algorithm>

#include "backend/ReplyJson.h"
#include "platform/Widgets.h"

namespace social {

using lm::Json;

bool PartidaPresente(const Json& partida) {
    // A match sent as the text "null" counts as absent, just like the JSON null. is_string is
    // tested first, so get<std::string>() is asked only of a string.
    return !partida.is_null() && !(partida.is_string() && partida.get<std::string>() == "null");
}

bool RetoPendiente(const Json& reto) {
    return PartidaPresente(reply::Field(reto, "challenger_match")) &&
           !PartidaPresente(reply::Field(reto, "challenged_match"));
}

bool RetoTerminado(const Json& reto) {
    return PartidaPresente(reply::Field(reto, "challenger_match")) &&
           PartidaPresente(reply::Field(reto, "challenged_match"));
}

bool RetoNoVisto(const Json& reto) {
    return !reply::Truthy(reply::Field(reto, "result_seen"));
}

std::string IdRetador(const Json& reto) {
    return reply::Text(reply::Field(reply::Field(reto, "challenger_user"), "id"));
}

std::string IdRetado(const Json& reto) {
    return reply::Text(reply::Field(reply::Field(reto, "challenged_user"), "id"));
}

PuntosDeReto PuntosDe(const Json& reto, const std::string& miId) {
    const int retador = reply::IntOr(reply::Field(reply::Field(reto, "challenger_match"), "points"), 0);
    const int retado = reply::IntOr(reply::Field(reply::Field(reto, "challenged_match"), "points"), 0);
    // With 40 points for the challenger and 55 for the challenged, the challenger gets {40, 55}
    // and anyone else {55, 40}. An empty miId therefore reads as the challenged side.
    if (!miId.empty() && IdRetador(reto) == miId) return {retador, retado};
    return {retado, retador};
}

bool RetoGanado(const PuntosDeReto& puntos) {
    return puntos.tuyos > puntos.amigo;
}

std::optional<Json> PrimerRetoPendiente(const std::vector<Json>& recibidos) {
    // A waiting challenge without an id is passed over and the search goes on. The entry is
    // returned as a copy, so it does not depend on the vector.
    for (const Json& reto : recibidos)
        if (RetoPendiente(reto) && !reply::Text(reply::Field(reto, "id")).empty()) return reto;
    return std::nullopt;
}

bool EsAmigo(const Json& listaDeAmigos, const std::string& userId) {
    // An empty userId is turned away first, so it cannot match an entry whose id also reads as
    // empty.
    if (userId.empty() || !listaDeAmigos.is_array()) return false;
    return std::any_of(listaDeAmigos.begin(), listaDeAmigos.end(), [&](const Json& e) {
        return reply::Text(reply::Field(reply::Field(e, "user"), "id")) == userId;
    });
}

namespace {

std::vector<Persona> PersonasDe(const Json& lista) {
    std::vector<Persona> personas;
    if (!lista.is_array()) return personas;
    for (const Json& e : lista) {
        const Json& user = reply::Field(e, "user");
        Persona p{reply::Text(reply::Field(user, "id")),
                  NombreVisible(reply::Text(reply::Field(user, "name"))),
                  reply::Text(reply::Field(e, "points"))};
        // Rows are keyed and matched by id, so an entry without one is dropped while the others
        // keep their order.
        if (p.id.empty()) continue;
        personas.push_back(std::move(p));
    }
    return personas;
}

bool EnReto(const std::string& id, const Json& retosHechos, const Json& retosRecibidos) {
    // idDe picks the other side of each list: the challenged player in the challenges made, the
    // challenger in those received. A list that is not an array matches nobody.
    auto con = [&](const Json& lista, auto idDe) {
        return lista.is_array() &&
               std::any_of(lista.begin(), lista.end(), [&](const Json& r) { return idDe(r) == id; });
    };
    return con(retosHechos, IdRetado) || con(retosRecibidos, IdRetador);
}

}  // namespace

std::vector<Persona> AmigosDe(const Json& listaDeAmigos) {
    return PersonasDe(listaDeAmigos);
}

std::vector<Persona> RankingDe(const Json& ranking) {
    return PersonasDe(ranking);
}

std::vector<Persona> Sugerencias(const std::vector<Persona>& ranking, const std::vector<Persona>& amigos,
                                 const std::string& miId, const Json& retosHechos,
                                 const Json& retosRecibidos) {
    constexpr size_t kMaxSugerencias = 3;
    std::vector<Persona> elegidas;
    for (const Persona& p : ranking) {
        if (elegidas.size() == kMaxSugerencias) break;
        if (p.id == miId) continue;
        if (std::any_of(amigos.begin(), amigos.end(), [&](const Persona& a) { return a.id == p.id; }))
            continue;
        // A challenge in either list excludes the person, played or not, since EnReto does not
        // look at the matches.
        if (EnReto(p.id, retosHechos, retosRecibidos)) continue;
        elegidas.push_back(p);
    }
    return elegidas;
}

// Any other code, the empty one included, counts as added.
ResultadoCodigo ResultadoDeCodigo(const std::string& errorCode) {
    if (errorCode == "1") return ResultadoCodigo::CodigoIncorrecto;
    if (errorCode == "2") return ResultadoCodigo::YaAmigos;
    return ResultadoCodigo::Agregado;
}

std::string CodigoLimpio(const std::string& escrito) {
    const auto inicio = escrito.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return {};
    const auto fin = escrito.find_last_not_of(" \t\r\n");
    // For " ab c \n" inicio is 1 and fin is 4, so four characters are kept: "ab c". Spaces inside
    // the code stay.
    return escrito.substr(inicio, fin - inicio + 1);
}

std::string FraseInvitacion(const std::string& idioma) {
    struct Frase {
        const char* idioma;
        const char* texto;
    };
    static constexpr Frase kFrases[] = {
        {"German",
         "Spielen Sie Bingo Lumora mit mir und wir werden tolle Preise gewinnen. Fügen Sie meinen "
         "Freundescode im sozialen Bereich hinzu: "},
        {"English",
         "Play Bingo Lumora with me and we'll get amazing prizes. Add my friend code in the social "
         "section: "},
        {"French",
         "Jouez à Bingo Lumora avec moi et nous gagnerons des prix incroyables. Ajoutez mon code d'ami dans "
         "la "
         "section sociale: "},
        {"Japanese",
         "私と一緒にビンゴルモラをプレイして、素晴らしい賞品を手に入れましょう。ソーシャルセクションで私のフ"
         "レ"
         "ンドコードを追加する: "},
        {"Portuguese",
         "Jogue Bingo Lumora comigo e ganharemos prémios fantásticos. Adicionar o meu código de amigo na "
         "secção "
         "social: "},
        {"Italian",
         "Gioca a Bingo Lumora con me e otterremo fantastici premi. Aggiungi il mio codice amico nella "
         "sezione "
         "sociale: "},
    };
    for (const Frase& f : kFrases)
        if (idioma == f.idioma) return f.texto;
    return "Juega conmigo a Bingo Lumora y conseguiremos premios increíbles. Añade mi código amigo en la "
           "sección social: ";
}

std::string EnlaceInvitacion(const std::string& host, const std::string& tracker) {
    std::string base = host;
    // "host" and "host/" give the same link; an empty host gets no slash.
    if (!base.empty() && base.back() != '/') base += '/';
    // The deep link is percent-encoded so that its "://" stays inside one query value.
    return base + "Home?adj_t=" + tracker + "&adj_deep_link=bingo%3A%2F%2FHome&adj_label=Bingo";
}

std::string TextoInvitacion(const std::string& idioma, const std::string& codigo, const std::string& enlace) {
    return FraseInvitacion(idioma) + "\n\n" + codigo + "\n\n" + enlace;
}

std::string TextoInvitacionIsla(const std::string& codigo, bool redSocial) {
    return (redSocial ? "Bingo Lumora! Use my friend code!: " : "Use my friend code!: ") + codigo;
}

PasoInvitacion PasoDeInvitados(int invitados) {
    // Tested before the switch because the cases match exact counts: 30 and 45 both give all five
    // steps, while 3 falls to the default and gives none.
    if (invitados >= 30) return {kPasosInvitacion, "5"};
    switch (invitados) {
        case 2:
            return {1, "1"};
        case 5:
            return {2, "2"};
        case 10:
            return {3, "3"};
        case 20:
            return {4, "4"};
        default:
            return {0, ""};
    }
}

std::string NombreVisible(const std::string& nombre) {
    constexpr size_t kLetras = 24;
    std::string limpio;
    // Read as unsigned so that the bytes of accented or Japanese letters, 0x80 and above, pass the
    // test; as negative chars they would be dropped.
    for (unsigned char c : nombre)
        if (c >= 0x20 && c != 0x7F) limpio += static_cast<char>(c);
    if (lm::Utf8Length(limpio) <= kLetras) return limpio;
    // A name of 30 letters keeps its first 23 and gains the ellipsis, 24 in all.
    return lm::Utf8Prefix(limpio, kLetras - 1) + "…";
}

std::string Inicial(const std::string& nombre) {
    if (nombre.empty()) return "?";
    return lm::Utf8Prefix(nombre, 1);
}

std::string DireccionFotoPropia(const std::string& respuesta) {
    const std::optional<Json> raiz = lm::ParseJson(respuesta);
    // A reply that does not parse gives the same empty result as one that names no address.
    if (!raiz) return {};
    return reply::Text(reply::Field(reply::Field(*raiz, "data"), "url"));
}

}  // namespace social
