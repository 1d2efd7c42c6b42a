#pragma once
// The social side's rules, apart from any screen: how challenge and present entries read, who is
// offered as a suggestion, what a friend-code reply means, the share texts and the invitation steps.
// Ids are compared whole everywhere: "12" is not "123".
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace social {

// ---- Challenge entries ----
// A match object of an entry is there (not the JSON null, not absent).
bool PartidaPresente(const lm::Json& partida);
// Waiting for the challenged player: the challenger played, the challenged did not.
bool RetoPendiente(const lm::Json& reto);
// Both matches played.
bool RetoTerminado(const lm::Json& reto);
// "result_seen" is not true.
bool RetoNoVisto(const lm::Json& reto);
std::string IdRetador(const lm::Json& reto);
std::string IdRetado(const lm::Json& reto);

struct PuntosDeReto {
    int tuyos = 0, amigo = 0;
};
// The player's and the friend's points of a finished challenge, by which side the player played.
PuntosDeReto PuntosDe(const lm::Json& reto, const std::string& miId);
// A tie is lost.
bool RetoGanado(const PuntosDeReto& puntos);
// The first received challenge still waiting for the player, for the home pop-up.
std::optional<lm::Json> PrimerRetoPendiente(const std::vector<lm::Json>& recibidos);
// The challenger is one of the server's friends of the player.
bool EsAmigo(const lm::Json& listaDeAmigos, const std::string& userId);

// ---- Friends and suggestions ----
struct Persona {
    std::string id, nombre, puntos;
};
// The server's friend list as people: "user"."id", "user"."name", "points".
std::vector<Persona> AmigosDe(const lm::Json& listaDeAmigos);
// The ranking list as people: "user"."id", "user"."name", "points".
std::vector<Persona> RankingDe(const lm::Json& ranking);
// Up to three ranking people who are neither the player, a friend, nor in a challenge with the player,
// in ranking order.
std::vector<Persona> Sugerencias(const std::vector<Persona>& ranking, const std::vector<Persona>& amigos,
                                 const std::string& miId, const lm::Json& retosHechos,
                                 const lm::Json& retosRecibidos);

// ---- Friend codes ----
enum class ResultadoCodigo { Agregado = 0, CodigoIncorrecto = 1, YaAmigos = 2 };
ResultadoCodigo ResultadoDeCodigo(const std::string& errorCode);
// The typed code as it is sent: spaces around it dropped; empty when nothing is left to send.
std::string CodigoLimpio(const std::string& escrito);

// ---- Invitations ----
// The sentence of the share text for the stored language; Spanish for any language without one.
std::string FraseInvitacion(const std::string& idioma);
// The attribution link that opens the game's home: host + "Home?adj_t=" + tracker + the deep link.
std::string EnlaceInvitacion(const std::string& host, const std::string& tracker);
std::string TextoInvitacion(const std::string& idioma, const std::string& codigo, const std::string& enlace);
// The island home's shorter share text: the social network's names the game first.
std::string TextoInvitacionIsla(const std::string& codigo, bool redSocial);

struct PasoInvitacion {
    int pasos = 0;         // markers, connectors and ticks painted
    std::string premioId;  // the prize collected at this count; empty for none
};
// 2, 5, 10, 20 invited players reach steps 1..4, 30 or more all five; other counts collect nothing.
PasoInvitacion PasoDeInvitados(int invitados);
constexpr int kPasosInvitacion = 5;

// A name from a reply as a row may show it: control characters dropped, cut to a row's length.
std::string NombreVisible(const std::string& nombre);
// The first letter of a name, shown in the picture's place until a picture is there.
std::string Inicial(const std::string& nombre);

// The address of the player's own picture in a social-network "/me/picture?redirect=false" reply
// ("data"."url"); empty when the reply names none (no picture, only the network's silhouette).
std::string DireccionFotoPropia(const std::string& respuesta);

}  // namespace social
