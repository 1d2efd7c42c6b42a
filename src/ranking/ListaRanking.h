#pragma once
// A scrolled ranking list that draws its rows from a pool: only the rows in view exist as nodes and are
// set up again as the list scrolls, so a list of ten thousand entries costs what a screenful does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "ranking/RankingModel.h"
#include "ranking/UsuarioRanking.h"

class ListaRanking {
public:
    // The scroll view <nombre> of `tam` under `padre`.
    void Construye(lm::Node* padre, const std::string& nombre, lm::Vec2 pos, lm::Vec2 tam);
    // Shows `filas` (kept by the caller, which outlives the list's use of them) from the top.
    void Muestra(const std::vector<ranking::FilaRanking>* filas, bool amigos, const std::string& jugador);
    // Sets up the pooled rows for the current scroll offset; cheap when nothing moved.
    void Refresca(bool forzar = false);
    // The offset that brings row `indice` to the top of the view, within the scroll's range.
    float OffsetDeFila(int indice) const;
    size_t Filas() const { return filas ? filas->size() : 0; }

    // A challenge button of the entry at that index was tapped.
    std::function<void(size_t indice)> onRetar, onAceptar, onResultados;

    lm::Node* scroll = nullptr;
    lm::Node* content = nullptr;
    std::vector<UsuarioRanking> pool;

private:
    const std::vector<ranking::FilaRanking>* filas = nullptr;
    std::vector<size_t> asignadas;  // entry shown by each pooled row
    bool esAmigos = false;
    std::string nombreJugador;
    float ultimoOffset = -1;
};
