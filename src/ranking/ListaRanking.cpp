/*
 * Shows a long ranking through a fixed set of row nodes. Construye makes the rows and their tap
 * handlers once, Muestra points the list at new data and sizes the scrolled content, and Refresca
 * maps the entries in view onto the rows. The array asignadas links the two sides: it tells
 * Refresca which rows are already right and tells a tap which entry it belongs to.
 */
#include "ranking/ListaRanking.h"

#include <algorithm>
#include <cmath>

#include "platform/Ui.h"

namespace {
// Marks a pooled row that shows no entry.
constexpr size_t kSinFila = static_cast<size_t>(-1);
}

void ListaRanking::Construye(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, lm::Vec2 tam) {
    scroll = lm::ui::ScrollList(padre, nombre, pos, tam, tam.y);
    content = scroll->scroll->content;
    // A view cuts rows at both edges, so it can touch one row more than its height suggests; the
    // other extra is a spare. With rows 100 high and a view of 860, that makes 9 + 2 = 11.
    const size_t visibles = static_cast<size_t>(std::ceil(tam.y / UsuarioRanking::kAlto)) + 2;
    pool.reserve(visibles);
    for (size_t i = 0; i < visibles; ++i) {
        pool.push_back(UsuarioRanking::Construye(content, "fila" + std::to_string(i), {}));
        pool.back().raiz->SetActive(false);
    }
    asignadas.assign(visibles, kSinFila);
    for (size_t i = 0; i < pool.size(); ++i) {
        // The entry is looked up at tap time, since a pooled row changes entries as the list
        // scrolls. The handlers keep this object's address, so the list must stay where it was
        // built.
        auto tap = [this, i](const std::function<void(size_t)>& fn) {
            if (fn && asignadas[i] != kSinFila) fn(asignadas[i]);
        };
        pool[i].retarButton->Button().onClick = [this, i, tap] { tap(onRetar); };
        pool[i].aceptarRetoButton->Button().onClick = [this, i, tap] { tap(onAceptar); };
        pool[i].verResultadosButton->Button().onClick = [this, i, tap] { tap(onResultados); };
    }
}

void ListaRanking::Muestra(const std::vector<ranking::FilaRanking>* nuevas, bool amigos,
                           const std::string& jugador) {
    filas = nuevas;
    esAmigos = amigos;
    nombreJugador = jugador;
    const float vista = scroll->size.y;
    const float alto = std::max(vista, static_cast<float>(Filas()) * UsuarioRanking::kAlto);
    content->size.y = alto;
    // Positions are centres, so this lines up the tops: content 2000 high in a view of 860 moves
    // to 570, and its top lands at 570 - 1000 = -430, the view's own top.
    content->position.y = (alto - vista) / 2;
    scroll->scroll->offset = {};
    // Forced, because the new data may start at the same offset as the old and the rows would
    // otherwise be kept.
    Refresca(true);
}

float ListaRanking::OffsetDeFila(int indice) const {
    const float limite = scroll->scroll->ScrollLimit();
    return std::clamp(static_cast<float>(indice) * UsuarioRanking::kAlto, 0.0f, limite);
}

void ListaRanking::Refresca(bool forzar) {
    if (!scroll) return;
    const float offset = scroll->scroll->offset.y;
    if (!forzar && offset == ultimoOffset) return;
    ultimoOffset = offset;
    const size_t total = Filas();
    const size_t primera = static_cast<size_t>(std::max(0.0f, offset / UsuarioRanking::kAlto));
    const float arriba = -content->size.y / 2;
    for (size_t i = 0; i < pool.size(); ++i) {
        // Each pooled row keeps the entries congruent to its index, so a small scroll re-sets only the
        // rows that left the view.
        const size_t base = primera - primera % pool.size() + i;
        // With 11 rows and first entry 25, row 3 shows entry 25 and row 0, whose base is 22, moves
        // on to 33. At first entry 26 only row 3 changes, to 36.
        const size_t indice = base < primera ? base + pool.size() : base;
        UsuarioRanking& fila = pool[i];
        if (indice >= total) {
            fila.raiz->SetActive(false);
            asignadas[i] = kSinFila;
            continue;
        }
        fila.raiz->SetActive(true);
        fila.raiz->position = {0, arriba + UsuarioRanking::kAlto * (static_cast<float>(indice) + 0.5f)};
        const ranking::FilaRanking& datos = (*filas)[indice];
        if (forzar || asignadas[i] != indice) {
            fila.isFriend = esAmigos;
            fila.userID = datos.userID;
            fila.Init(datos.nombre, datos.puntos, datos.posicion, nombreJugador);
            fila.PonFoto(datos.foto);
            asignadas[i] = indice;
        }
        // Repainted even when the entry stays in its row, since its challenge state can change
        // meanwhile.
        fila.PintaReto(datos.reto.estado);
    }
}
