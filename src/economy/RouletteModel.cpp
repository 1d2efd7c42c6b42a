/*
 * Works out the spin one frame at a time: each wheel's speed, then its angle, then the second
 * wheel's tick. After the shared ramp a wheel slows through zero, turns backwards and climbs back
 * to its stopping speed. The prize sector comes from the angle where it stops, and the easing only
 * centres it.
 */
#include "economy/RouletteModel.h"

#include <algorithm>
#include <cmath>

namespace roulette {

// Speed steps are per call, not per second. After the ramp, 90 calls of -10 take 800 to -100, the
// next sets frena at -99, and steps of +1 bring v to 11, where stop is set.
int ReglaDeVelocidad(int& v, float tiempo, bool& frena, bool& stop, int& aux) {
    if (frena) {
        if (v >= kVelocidadFreno) {
            stop = true;
            return v;
        }
        if (!stop) v += 1;
        return v;
    }
    if (tiempo < kRampa) {
        aux += 1;
        return std::min(aux, v);
    }
    // The ramp is over (at exactly 4 s too: the wheel takes its own speed then, it does not brake at once).
    if (v >= -99) {
        v -= 10;
        return v;
    }
    frena = true;
    v += 1;
    return v;
}

float Normaliza(float grados) {
    float a = std::fmod(grados, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative remainder plus 360 can round to 360 as a float; this keeps the result below
    // it.
    if (a >= 360.0f) a = 0;
    return a;
}

int Sector(float angulo) {
    return static_cast<int>(std::floor((Normaliza(angulo) + 15.0f) / 30.0f)) % kSectores;
}

float ObjetivoMasCercano(float angulo, int sector) {
    const float a = Normaliza(angulo);
    float objetivo = CentroDeSector(sector);
    if (objetivo - a > 180.0f) objetivo -= 360.0f;
    if (a - objetivo > 180.0f) objetivo += 360.0f;
    return objetivo;
}

int Tick(float angulo) {
    const float a = Normaliza(angulo);
    const float dentro = std::fmod(a, 60.0f);  // the pegs repeat every 60 degrees
    if (dentro > 13.0f && dentro < 17.0f) return 1;
    if (dentro > 43.0f && dentro < 47.0f) return 2;
    return 0;
}

bool AcercaAlObjetivo(float& angulo, float objetivo, float dt) {
    // The cap at 1 makes a frame of half a second or more land on the target, not beyond it.
    angulo += (objetivo - angulo) * std::min(1.0f, 2.0f * dt);
    if (std::fabs(objetivo - angulo) < 1.0f) {
        angulo = objetivo;
        return true;
    }
    return false;
}

void Premios::Registra(bool primera, int cantidad, std::string_view icono) {
    if (icono == "CoinRoulette") (primera ? coinsfree : coinspremium) = cantidad;
    if (icono == "Gema") (primera ? gemasfree : gemaspremium) = cantidad;
}

void RouletteModel::Tirada(int random, int random2) {
    spinning = true;
    terminado = false;
    tiempo = 0;
    ruedas[0].velocidad = random;
    ruedas[1].velocidad = random2;
    for (Rueda& r : ruedas) {
        r.frena = false;
        r.stop = false;
    }
}

int RouletteModel::Avanza(float dt, bool sonando) {
    if (!spinning) return 0;
    tiempo += dt;
    for (size_t i = 0; i < ruedas.size(); ++i) {
        Rueda& r = ruedas[i];
        int velocidad = ReglaDeVelocidad(r.velocidad, tiempo, r.frena, r.stop, aux);
        // A stopped wheel runs down by one a frame to rest.
        if (r.stop) {
            velocidad = velocidad > 0 ? velocidad - 1 : 0;
            // Written back because the rule returns a stopped wheel's speed unchanged: 11 becomes
            // 10, then 9, down to 0.
            r.velocidad = velocidad;
        }
        usada[i] = velocidad;
        r.angulo = Normaliza(r.angulo - static_cast<float>(velocidad) * dt);
    }
    int tick = 0;
    if (!(sonando && ruedas[1].frena)) tick = Tick(ruedas[1].angulo);
    if (ruedas[0].stop && ruedas[1].stop) {
        spinning = false;
        terminado = true;
    }
    return tick;
}

void RouletteModel::SetAngulos(float primera, float segunda) {
    ruedas[0].angulo = Normaliza(primera);
    ruedas[1].angulo = Normaliza(segunda);
}

}  // namespace roulette
