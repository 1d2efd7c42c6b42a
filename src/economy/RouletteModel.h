#pragma once
// The prize wheel's rules with no nodes: the two wheels' speed state frame by frame, the tick the pegs
// make, the sector under the pointer and the easing onto its centre. `RouletteManager` draws it.
//
// Angles are the wheel's turn about the axis facing the viewer, counter-clockwise and kept in 0..360; a
// positive speed turns a wheel clockwise, so it lowers the angle.
#include <array>
#include <string_view>

namespace roulette {

inline constexpr int kSectores = 12;
inline constexpr float kRampa = 4.0f;       // seconds both wheels speed up together
inline constexpr int kVelocidadFreno = 11;  // a braking wheel stops when it is back up to this speed

// One wheel's speed state (degrees per second) and its braking and stopped flags.
struct Rueda {
    int velocidad = 0;
    bool frena = false;
    bool stop = false;
    float angulo = 0;
};

// The wheel's speed for this frame, by the spin's speed rule; changes the state `v` and the flags as the
// rule says, and the acceleration ramp `aux` that both wheels share.
int ReglaDeVelocidad(int& v, float tiempo, bool& frena, bool& stop, int& aux);

// An angle brought into 0..360.
float Normaliza(float grados);
// The sector under the pointer for a wheel at `angulo`: each covers [centre - 15, centre + 15).
int Sector(float angulo);
inline float CentroDeSector(int sector) {
    return 30.0f * static_cast<float>(sector);
}
// Which of the wheel's 12 labels a sector shows: the first wheel's labels are laid half a turn round.
inline int EtiquetaPrimera(int sector) {
    return (sector + 6) % kSectores;
}
inline int EtiquetaSegunda(int sector) {
    return sector;
}
// The target a wheel at `angulo` eases to for `sector`: the centre angle reached the short way round
// (a wheel at 350 goes forward to 360, not back to 0).
float ObjetivoMasCercano(float angulo, int sector);

// The peg tick for the second wheel at `angulo`: 1 the first tick, 2 the second, 0 none.
int Tick(float angulo);

// One step of the easing onto `objetivo` (an unnormalised angle near `angulo`): moves by 2 x dt of the
// way; says true, with the angle set exactly, once within a degree.
bool AcercaAlObjetivo(float& angulo, float objetivo, float dt);

// The prizes read off the two wheels: coins and gems of the first ("free") and the second ("premium")
// wheel. A prize whose icon is neither coins nor gems is shown but not recorded.
struct Premios {
    int coinsfree = 0, gemasfree = 0, coinspremium = 0, gemaspremium = 0;
    void Registra(bool primera, int cantidad, std::string_view icono);
};

class RouletteModel {
public:
    // Starts the spin with the two wheels' target speeds (800..1199).
    void Tirada(int random, int random2);
    // One frame of `dt` seconds while spinning: speeds, rotation, and the tick to play (see Tick), or 0.
    // `sonando` tells whether the wheel's sound source is still playing: a braking wheel lets a tick end
    // before the next.
    int Avanza(float dt, bool sonando);

    bool Spinning() const { return spinning; }
    // Both wheels stopped and the spin ended on this model.
    bool Parado() const { return terminado; }
    float Tiempo() const { return tiempo; }
    int Aux() const { return aux; }
    const Rueda& Primera() const { return ruedas[0]; }
    const Rueda& Segunda() const { return ruedas[1]; }
    // The speed each wheel turned at in the last frame.
    int VelocidadUsada(int rueda) const { return usada[static_cast<size_t>(rueda)]; }
    // Sectors under the pointer once stopped.
    int SectorPrimera() const { return Sector(ruedas[0].angulo); }
    int SectorSegunda() const { return Sector(ruedas[1].angulo); }

    // Tests: the wheels' angles at rest before the spin.
    void SetAngulos(float primera, float segunda);

private:
    std::array<Rueda, 2> ruedas{};
    std::array<int, 2> usada{};
    float tiempo = 0;
    int aux = 0;  // kept across spins, as the screen keeps it for its visit
    bool spinning = false;
    bool terminado = false;
};

}  // namespace roulette
