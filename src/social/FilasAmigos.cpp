/*
 * Owns the row objects of one scrolling list, while the node tree holds what they draw. Nueva,
 * Quita and Limpia change the set; Recoloca sizes the content, stacks the shown rows and ends in
 * Recorta, which tells each row whether it is near the viewport. Nueva leaves the layout to its
 * caller, so a batch of rows needs one pass.
 */
#include "social/FilasAmigos.h"

#include <algorithm>
#include <cctype>
#include <cmath>

FilasAmigos::FilasAmigos(lm::Node* listaNode) : lista(listaNode), content(listaNode->Child("Content")) {}

Amigo& FilasAmigos::Nueva(const Amigo::Acciones& acciones, const std::string& clave) {
    std::string nombre = "amigo_";
    for (char c : clave.substr(0, 40))
        nombre += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // The counter includes keyed rows and is not reset by Limpia, so this list does not hand out
    // the same number twice.
    if (clave.empty()) nombre += std::to_string(creadas);
    ++creadas;
    filas.push_back(std::make_unique<Amigo>(content, nombre, 0.f));
    filas.back()->Conecta(acciones);
    return *filas.back();
}

void FilasAmigos::Quita(const Amigo* fila) {
    auto it = std::find_if(filas.begin(), filas.end(), [&](const auto& f) { return f.get() == fila; });
    if (it == filas.end()) return;
    // The row may be removed from inside its own button's callback: the node goes at the end of the
    // frame, and it is hidden until then.
    (*it)->Fila()->SetActive(false);
    (*it)->Fila()->Destroy();
    // The Amigo dies here, before its node does, so the caller's pointer must not be used after
    // this call.
    filas.erase(it);
    Recoloca();
}

void FilasAmigos::Limpia() {
    for (auto& f : filas)
        f->Fila()->Destroy();
    filas.clear();
    Recoloca();
}

void FilasAmigos::Recoloca() {
    const float alto = std::max(lista->size.y, static_cast<float>(Visibles()) * Amigo::kAlto);
    content->size.y = alto;
    // Puts the content's top edge on the list's, y growing downwards. A 900-high list with 10 rows
    // gives 1500, a shift of 300 and a first row at -675, which is -375 in the list.
    content->position.y = (alto - lista->size.y) / 2;
    if (lista->scroll) lista->scroll->ScrollBy({0, 0});
    float y = -alto / 2 + Amigo::kAlto / 2;
    for (auto& f : filas) {
        if (!f->Visible()) continue;
        f->SetY(y);
        y += Amigo::kAlto;
    }
    Recorta();
}

void FilasAmigos::Recorta() {
    const float desplazamiento = lista->scroll ? lista->scroll->offset.y : 0;
    const float centro = content->position.y - desplazamiento;
    // A few rows of margin: a fast flick moves the list before this runs again.
    const float limite = lista->size.y / 2 + 4 * Amigo::kAlto;
    for (auto& f : filas)
        f->EnVista(std::abs(centro + f->Y()) <= limite);
}

Amigo* FilasAmigos::PorId(const std::string& id) const {
    // A row that has no id yet holds an empty one and would match an empty search.
    if (id.empty()) return nullptr;
    for (auto& f : filas)
        if (f->id == id) return f.get();
    return nullptr;
}

Amigo* FilasAmigos::PorUserID(const std::string& userID) const {
    if (userID.empty()) return nullptr;
    for (auto& f : filas)
        if (f->userID == userID) return f.get();
    return nullptr;
}

size_t FilasAmigos::Visibles() const {
    return static_cast<size_t>(
        std::count_if(filas.begin(), filas.end(), [](const auto& f) { return f->Visible(); }));
}
