/*
 * Shows one called bingo ball and, for a ball on the rack, runs its countdown. Activar resets the
 * ball and starts the CuentaAtras routine, which drains the time picture frame by frame and calls
 * reloj.terminada when it is empty; Desactivar stops it early, without that call. The reloj
 * callbacks are optional and each is tested before use.
 */
#include "match/Bola.h"

#include "match/ColoresPartida.h"
#include "platform/Time.h"

Bola::Letter Bola::LetraDe(int numero) {
    if (numero < 16) return Letter::B;
    if (numero <= 30) return Letter::I;
    if (numero < 46) return Letter::N;
    if (numero <= 60) return Letter::G;
    if (numero < 76) return Letter::O;
    return Letter::B;
}

char Bola::Caracter(Letter letra) {
    static constexpr char kLetras[] = {'B', 'I', 'N', 'G', 'O'};
    return kLetras[Columna(letra)];
}

// Only this constructor marks the ball as on the rack, which Activar requires before it starts a
// countdown.
Bola::Bola(lm::Node* nodo_, Reloj reloj_) : Bola(nodo_) {
    reloj = std::move(reloj_);
    enRack = true;
}

Bola::Bola(lm::Node* nodo_) : nodo(nodo_) {
    bolaImage = nodo->Find("bolaImage");
    numeroText = nodo->Find("bolaImage/numeroText");
    tiempoBola = nodo->Find("bolaImage/tiempoBola");
}

// The letter is taken as given, not worked out from num, so the caller has to pass a matching
// pair.
void Bola::SetNumber(int num, Letter letter) {
    numero = num;
    letra = letter;
    if (numeroText) numeroText->SetText(std::to_string(num));
    if (bolaImage && bolaImage->image) {
        bolaImage->image->color = colores::kColumna[Columna(letter)];
        bolaImage->image->color2 = colores::kColumna[Columna(letter)];
    }
    if (lm::Node* letraText = nodo->Find("bolaImage/letra"))
        letraText->SetText(std::string(1, Caracter(letter)));
}

// While rapida reports true, the answer is a fixed 2 seconds, whatever the countdown says.
float Bola::GetRestTime() const {
    if (reloj.rapida && reloj.rapida()) return 2;
    return duration;
}

void Bola::Activar(float tiempo) {
    nodo->SetActive(true);
    if (bolaEspecial || !enRack) return;
    tiempoTerminado = false;
    bolaTachada = false;
    tiempoCompleto = tiempo;
    duration = tiempo;
    if (tiempoBola && tiempoBola->image) tiempoBola->image->fillAmount = 1;
    nodo->position = {0, 0};
    nodo->scale = {0, 0};
    lm::Tweens::Scale(nodo, 1.0f, 1.0f).SetEase(lm::Ease::OutBack);
    // Stops any earlier countdown, so a reused ball never has two routines draining the same
    // duration.
    cuentaAtras.Stop();
    cuentaAtras = StartRoutine(CuentaAtras(tiempo), "CuentaAtrasBola");
}

void Bola::Desactivar() {
    cuentaAtras.Stop();
    ParaMovimientos();
    nodo->SetActive(false);
}

// The bob loops without end, so it has to be killed; the reset then removes whatever offset it
// left.
void Bola::ParaMovimientos() {
    if (bolaImage) {
        lm::Tweens::KillTarget(bolaImage);
        bolaImage->position = {0, 0};
    }
}

void Bola::Tachar() {
    bolaTachada = true;
    if (lm::Node* tachada = nodo->Find("bolaImage/tachada")) tachada->SetActive(true);
}

lm::Routine Bola::CuentaAtras(float tiempo) {
    if (lm::Node* tachada = nodo->Find("bolaImage/tachada")) tachada->SetActive(false);
    // A gentle bob of the ball picture while it waits on the rack.
    if (bolaImage)
        lm::Tweens::MoveY(bolaImage, -11.0f, 1.0f)
            .SetEase(lm::Ease::InOutSine)
            .SetLoops(-1, lm::LoopType::Yoyo);
    // Waits out the one-second growth started by Activar, so the ball gets its full time once it
    // has appeared.
    co_await lm::WaitSeconds(1.0f);
    if (tiempoBola && tiempoBola->image) tiempoBola->image->fillAmount = 1;
    duration = tiempo;
    for (;;) {
        co_await lm::NextFrame();
        // A paused frame subtracts nothing, so the countdown resumes exactly where it was.
        if (reloj.parado && reloj.parado()) continue;
        float relleno = duration / tiempo;
        if (relleno < 0) relleno = 0;
        if (tiempoBola && tiempoBola->image) tiempoBola->image->fillAmount = relleno;
        // Subtracted after drawing, so the loop ends only once the picture has been shown at 0.
        duration -= lm::Time::DeltaTime();
        if (relleno <= 0) break;
    }
    // State is settled before the callback, so its receiver sees a finished ball at rest.
    tiempoTerminado = true;
    ParaMovimientos();
    if (reloj.terminada) reloj.terminada(*this);
}
