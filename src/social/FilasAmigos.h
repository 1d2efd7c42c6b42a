#pragma once
// One scrolling list of `Amigo` rows: it owns its rows, lays the shown ones out top to bottom and sizes
// the scroll content to them. Rows are found by exact id.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Node.h"
#include "social/Amigo.h"

class FilasAmigos {
public:
    // `lista` is a scroll list (ui::ScrollList) whose "Content" child holds the rows.
    explicit FilasAmigos(lm::Node* lista);

    // A new row, its node named "amigo_" + `clave` (the person's id, letters and digits kept) so that a
    // row can be found by path; a row without a key is numbered.
    Amigo& Nueva(const Amigo::Acciones& acciones, const std::string& clave);
    void Quita(const Amigo* fila);
    void Limpia();
    // Lays the shown rows out again; call after rows were added, removed, shown or hidden.
    void Recoloca();
    // Leaves the rows scrolled well out of view out of the frame, so a list of thousands costs what
    // its visible rows cost; call once a frame.
    void Recorta();

    Amigo* PorId(const std::string& id) const;
    Amigo* PorUserID(const std::string& userID) const;
    const std::vector<std::unique_ptr<Amigo>>& Filas() const { return filas; }
    size_t Visibles() const;
    lm::Node* Lista() const { return lista; }

private:
    lm::Node *lista = nullptr, *content = nullptr;
    std::vector<std::unique_ptr<Amigo>> filas;
    int creadas = 0;
};
