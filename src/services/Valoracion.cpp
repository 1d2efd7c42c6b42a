/*
 * Decides from the stored progress whether to ask for a rating, and switches the panel between the
 * question and the follow-up shown after a refusal. Nodes the layout leaves null are skipped.
 */
#include "services/Valoracion.h"

#include "backend/PreferenceKeys.h"
#include "platform/Device.h"

namespace {

void Show(lm::Node* node, bool visible) {
    if (node) node->SetActive(visible);
}

}  // namespace

bool Valoracion::TocaValorar() {
    if (pref::juegoValorado.Get() > 0) return false;
    int casino = pref::casinoElegido.Get();
    if (casino != 3 && casino != 6 && casino != 9) return false;
    // Refusals are kept per casino: declining in casino 3 still allows the question in 6.
    if (pref::rateSacado.Get(casino) != 0) return false;
    // Exactly one win, so the chance is gone after the second.
    return pref::partidaGanada.Get(casino) == 1;
}

void Valoracion::Abrir() {
    Show(panel, true);
    Show(subtitulo, true);
    Show(estrellitas, true);
    Show(ahoraNoButton, true);
    Show(ValoranosButton, true);
    Show(mejorarText, false);
    Show(cerrarButton, false);
    Show(comentarioButton, false);
}

void Valoracion::AhoraNo() {
    Show(subtitulo, false);
    Show(estrellitas, false);
    Show(ahoraNoButton, false);
    Show(ValoranosButton, false);
    Show(mejorarText, true);
    Show(cerrarButton, true);
    Show(comentarioButton, true);
    pref::rateSacado.Set(pref::casinoElegido.Get(), 1);
}

void Valoracion::Valorar() {
    lm::Device::OpenURL(urlTienda);
    // Set as soon as the store opens, whatever the player does there; it ends the question for all
    // casinos.
    pref::juegoValorado.Set(1);
    Cerrar();
}

void Valoracion::Comentario() {
    lm::Device::OpenURL(urlSoporte);
}

void Valoracion::Cerrar() {
    Show(panel, false);
}

bool Valoracion::Abierto() const {
    return panel && panel->ActiveSelf();
}
