/*
 * Picks the voice clip for a called ball or a countdown word, in the voice that matches the
 * language, and plays it on the object's one audio channel. The constructor reads language and
 * volume from the preferences; GetVolumen later rereads only the volume.
 */
#include "match/LectorNumeros.h"

#include "backend/PreferenceKeys.h"
#include "platform/Trace.h"
#include "services/VocesLector.h"

LectorNumeros::LectorNumeros() {
    if (!pref::volumenEfectos.Exists()) pref::volumenEfectos.Set(1);
    audio.SetVolume(pref::volumenEfectos.Get());
    idioma = pref::language.Get();
}

void LectorNumeros::CantaNumero(int numero) {
    // A repeat of the last ball is dropped. lastBall starts at 0, so a 0 before any ball is
    // dropped too.
    if (numero == lastBall) return;
    lastBall = numero;
    ultimoClip = VocesLector::ClipNumero(VocesLector::IdiomaVoz(idioma), numero);
    // lastBall is already updated here, so a number without a clip isn't retried on an immediate
    // repeat.
    if (ultimoClip.empty()) return;
    VocesLector::Reproduce(audio, ultimoClip);
}

void LectorNumeros::Di(int palabra) {
    // Unlike balls, words have no repeat check: the same one can be said twice running.
    ultimoClip =
        VocesLector::ClipPalabra(VocesLector::IdiomaVoz(idioma), static_cast<VocesLector::Palabra>(palabra));
    VocesLector::Reproduce(audio, ultimoClip);
}

void LectorNumeros::DiTres() {
    Di(static_cast<int>(VocesLector::Palabra::Tres));
}
void LectorNumeros::DiDos() {
    Di(static_cast<int>(VocesLector::Palabra::Dos));
}
void LectorNumeros::DiUno() {
    Di(static_cast<int>(VocesLector::Palabra::Uno));
}
void LectorNumeros::DiVamos() {
    Di(static_cast<int>(VocesLector::Palabra::Vamos));
}
void LectorNumeros::DiBingo() {
    Di(static_cast<int>(VocesLector::Palabra::Bingo));
}
void LectorNumeros::DiTresEmpezar() {
    Di(static_cast<int>(VocesLector::Palabra::TresEmpezar));
}
void LectorNumeros::DiDosEmpezar() {
    Di(static_cast<int>(VocesLector::Palabra::DosEmpezar));
}
void LectorNumeros::DiUnoEmpezar() {
    Di(static_cast<int>(VocesLector::Palabra::UnoEmpezar));
}

void LectorNumeros::GetVolumen() {
    audio.SetVolume(pref::volumenEfectos.Get());
}
