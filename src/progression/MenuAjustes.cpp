/*
 * Binds the settings panel's switches and arrows to handlers that store the choice and refresh the
 * panel. Enlaza has to run first, since the other methods work on the nodes it finds. Sound
 * changes take effect at once, while a language change only raises recargaEscena, which
 * CompruebaSiRecaergaEscena later turns into a reload of the active screen.
 */
#include "progression/MenuAjustes.h"

#include "backend/PreferenceKeys.h"
#include "platform/Scene.h"
#include "services/I18NDictionary.h"
#include "services/PiezasPantalla.h"
#include "services/SoundManager.h"

namespace {

using pantalla::Mostrar;

void Enlaza(lm::Node* n, std::function<void()> fn) {
    if (n) n->Button().onClick = std::move(fn);
}

}  // namespace

// The handlers capture this, so the menu object has to stay alive and in place for as long as the
// panel can be tapped.
void MenuAjustes::Enlaza(lm::Node* panel) {
    if (!panel) return;
    musicaOn = panel->Find("musicaOn");
    musicaOff = panel->Find("musicaOff");
    sonidoOn = panel->Find("sonidoOn");
    sonidoOff = panel->Find("sonidoOff");
    languageText = panel->Find("languageText");
    // Each switch shows its current state; a tap turns it the other way.
    ::Enlaza(musicaOn, [this] { SetMusicaOff(); });
    ::Enlaza(musicaOff, [this] { SetMusicaOn(); });
    ::Enlaza(sonidoOn, [this] { SetSonidoOff(); });
    ::Enlaza(sonidoOff, [this] { SetSonidoOn(); });
    ::Enlaza(panel->Find("flechaDerecha"), [this] { LeguajeDerecha(); });
    ::Enlaza(panel->Find("flechaIzquierda"), [this] { LenguajeIzquierda(); });
}

void MenuAjustes::SetBotonesAjustes() {
    // A stored volume above 0 counts as on; the switches themselves only write 1 or 0.
    const bool musica = pref::volumenMusica.Get() > 0;
    const bool efectos = pref::volumenEfectos.Get() > 0;
    Mostrar(musicaOn, musica);
    Mostrar(musicaOff, !musica);
    Mostrar(sonidoOn, efectos);
    Mostrar(sonidoOff, !efectos);
    if (languageText) languageText->SetText(I18NDictionary::GetText("nombreIdioma"));
}

void MenuAjustes::Musica(bool activada) {
    pref::volumenMusica.Set(activada ? 1 : 0);
    // The preference is written first, so the sound manager loads its volumes with the new value
    // already stored.
    if (SoundManager::instance) SoundManager::instance->CargaVolumenes();
    Mostrar(musicaOn, activada);
    Mostrar(musicaOff, !activada);
}

void MenuAjustes::Sonido(bool activados) {
    pref::volumenEfectos.Set(activados ? 1 : 0);
    if (SoundManager::instance) SoundManager::instance->CargaVolumenes();
    Mostrar(sonidoOn, activados);
    Mostrar(sonidoOff, !activados);
}

void MenuAjustes::SetMusicaOn() {
    Musica(true);
}
void MenuAjustes::SetMusicaOff() {
    Musica(false);
}
void MenuAjustes::SetSonidoOn() {
    Sonido(true);
}
void MenuAjustes::SetSonidoOff() {
    Sonido(false);
}

std::string MenuAjustes::IdiomaDeCodigo(const std::string& codigo) {
    for (size_t i = 0; i < kCodigos.size(); ++i)
        if (codigo == kCodigos[i]) return kIdiomas[i];
    return "English";
}

// contadorIdioma is the one-based place of the language last picked, 0 before any tap. From 0 a
// right tap applies index 0, French, and leaves 1; from 6 it wraps to French again.
void MenuAjustes::LeguajeDerecha() {
    const int posicion = contadorIdioma >= 0 && contadorIdioma <= 5 ? contadorIdioma : 0;
    contadorIdioma = posicion + 1;
    AplicaIdioma(posicion);
}

// Walks back and wraps at the start: from 3 it goes to 2 and applies index 1, English; from 0 or 1
// it goes to 6, Portuguese.
void MenuAjustes::LenguajeIzquierda() {
    contadorIdioma = contadorIdioma >= 2 ? contadorIdioma - 1 : 6;
    AplicaIdioma(contadorIdioma - 1);
}

// Indexes both arrays without a check, so posicion must be 0 to 5, which both arrow methods
// ensure.
void MenuAjustes::AplicaIdioma(int posicion) {
    if (languageText) languageText->SetText(kIdiomas[posicion]);
    recargaEscena = true;
    I18NDictionary::ChangeLanguage(IdiomaDeCodigo(kCodigos[posicion]));
}

void MenuAjustes::CompruebaSiRecaergaEscena() {
    if (!recargaEscena) return;
    // Cleared before loading, so a second call does not reload again.
    recargaEscena = false;
    lm::SceneManager::Get().Load(lm::SceneManager::Get().ActiveName());
}
