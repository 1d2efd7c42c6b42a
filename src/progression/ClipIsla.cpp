/*
 * Draws the island map's moving pictures from plain shapes. Carga only checks the name; Prepara
 * builds the shapes once under a hidden root, Reproduce shows that root and starts the tweens, and
 * Pausa and Oculta end them. Building and animating are tied by node names: the animation finds
 * shapes by the names or prefixes the builder gave them. The tweens target direct children of the
 * root, which lets Pausa stop them by walking a single level. Reward icons skip this cycle and are
 * drawn at once.
 */
#include "progression/ClipIsla.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Palette.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "progression/ProgressionLayout.h"

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;

constexpr std::string_view kFondo = "0001-0050";
constexpr std::string_view kTransicion = "transicionCasino";

// The casino number of "transicionCasinoN" (1..5), 0 for any other name.
int CasinoDeTransicion(std::string_view nombre) {
    // Exactly one character may follow the prefix, so "transicionCasino10" is refused, and so is
    // the bare prefix, before its last letter is read as a digit.
    if (nombre.size() != kTransicion.size() + 1 || nombre.substr(0, kTransicion.size()) != kTransicion)
        return 0;
    char c = nombre.back();
    return c >= '1' && c <= '5' ? c - '0' : 0;
}

using progression_layout::SinToques;

// One colour per casino of the first island, shared by its building and its transition.
Color ColorCasino(int casino) {
    static constexpr Color kColores[] = {Color::Hex(0xFF6FA8), Color::Hex(0x2F80ED), Color::Hex(0x27AE60),
                                         Color::Hex(0xF2994A), Color::Hex(0x9B51E0)};
    // Adding 4 before the remainder acts like subtracting 1 but can't go negative at 0: casino 1
    // gives index 0 and casino 5 gives 9 % 5 = 4.
    return kColores[(casino + 4) % 5];
}

}  // namespace

bool ClipIsla::Existe(std::string_view nombre) {
    return nombre == kFondo || CasinoDeTransicion(nombre) != 0 || nombre == "Gema" || nombre == "Regalo" ||
           nombre == "Moneda";
}

std::unique_ptr<ClipIsla> ClipIsla::Carga(std::string_view nombre) {
    // Icon names fail here even though Existe accepts them: "Gema" has no clip and is drawn by
    // DibujaIcono.
    if (nombre != kFondo && CasinoDeTransicion(nombre) == 0) {
        lm::Log::Warning("ClipIsla: no clip named ", nombre);
        return nullptr;
    }
    return std::unique_ptr<ClipIsla>(new ClipIsla(std::string(nombre)));
}

bool ClipIsla::DibujaIcono(std::string_view nombre, Node* holder) {
    if (!holder) return false;
    const float d = std::min(holder->size.x, holder->size.y);
    if (nombre == "Moneda") {
        Node* m = SinToques(ui::Circle(holder, "moneda", {}, d, lm::palette::kGold));
        m->image->outlineWidth = d * 0.06f;
        m->image->outlineColor = lm::palette::kBingoGoldRim;
        SinToques(ui::Label(m, "signo", {}, {d * 0.6f, d * 0.6f}, "$", d * 0.5f, lm::palette::kBingoLabel));
    } else if (nombre == "Gema") {
        // A square of 0.62 d turned by 45 degrees has a diagonal of about 0.88 d, so the diamond
        // stays inside the holder.
        Node* g =
            SinToques(ui::Box(holder, "gema", {}, {d * 0.62f, d * 0.62f}, lm::palette::kGem, d * 0.08f));
        g->rotation = 45;
        g->image->outlineWidth = d * 0.05f;
        g->image->outlineColor = Color::Hex(0x1A9C8A);
        SinToques(ui::Box(g, "brillo", {-d * 0.1f, -d * 0.1f}, {d * 0.18f, d * 0.18f},
                          Color::Hex(0xFFFFFF, 0.7f), d * 0.04f));
    } else if (nombre == "Regalo") {
        Node* caja = SinToques(ui::Box(holder, "caja", {0, d * 0.1f}, {d * 0.8f, d * 0.6f},
                                       lm::palette::kButtonSecondary, d * 0.06f));
        SinToques(ui::Box(caja, "cinta", {}, {d * 0.14f, d * 0.6f}, lm::palette::kGold));
        SinToques(ui::Box(holder, "tapa", {0, -d * 0.22f}, {d * 0.9f, d * 0.18f},
                          lm::palette::kButtonSecondaryDark, d * 0.05f));
        SinToques(ui::Circle(holder, "lazo", {0, -d * 0.36f}, d * 0.22f, lm::palette::kGold));
    } else {
        return false;
    }
    return true;
}

void ClipIsla::Prepara(Node* holder) {
    // A second call changes nothing, even with another holder: the shapes stay under the first
    // one. Until this has run with a real holder, Reproduce does nothing.
    if (raiz || !holder) return;
    raiz = ui::Empty(holder, nombre, {}, holder->size);
    raiz->SetActive(false);
    if (nombre == kFondo)
        ConstruyeFondo();
    else
        ConstruyeTransicion(CasinoDeTransicion(nombre));
}

void ClipIsla::Reproduce() {
    if (!raiz) return;
    raiz->SetActive(true);
    // Without this check a second call would stack new tweens on running ones. The flag stays set
    // after a transition has finished its rise, so it plays again only after Pausa or Oculta.
    if (reproduciendo) return;
    reproduciendo = true;
    if (nombre == kFondo)
        AnimaFondo();
    else
        AnimaTransicion();
}

void ClipIsla::Pausa() {
    if (!raiz || !reproduciendo) return;
    reproduciendo = false;
    for (auto& hijo : raiz->Children())
        lm::Tweens::KillTarget(hijo.get());
}

void ClipIsla::Oculta() {
    Pausa();
    if (raiz) raiz->SetActive(false);
}

// The sea around the island: light waves that roll sideways, gulls that drift, sparkles on the water.
void ClipIsla::ConstruyeFondo() {
    const Vec2 s = raiz->size;
    for (int i = 0; i < 6; ++i) {
        float y = -s.y * 0.42f + i * s.y * 0.17f;
        // Even waves start 60 to the right and odd ones 60 to the left; AnimaFondo then moves each
        // 90 the other way, so neighbours roll in opposite directions.
        Node* ola = SinToques(ui::Box(raiz, "ola" + std::to_string(i), {(i % 2 ? -1.f : 1.f) * 60, y},
                                      {s.x * 0.5f, 14}, Color::Hex(0xFFFFFF, 0.22f), 7));
        (void)ola;
    }
    for (int i = 0; i < 8; ++i) {
        float x = -s.x * 0.45f + i * s.x * 0.13f;
        // The product modulo 7 scatters the sparkles over seven fixed rows without random numbers:
        // i = 1, 2 and 3 land in rows 5, 3 and 1.
        float y = -s.y * 0.3f + (i * 173 % 7) * s.y * 0.09f;
        SinToques(ui::Circle(raiz, "destello" + std::to_string(i), {x, y}, 14, Color::Hex(0xFFF6C2, 0.8f)));
    }
    for (int i = 0; i < 3; ++i) {
        Node* gaviota = SinToques(ui::Label(raiz, "gaviota" + std::to_string(i),
                                            {-s.x * 0.3f + i * 260.f, -s.y * 0.44f + i * 50.f}, {80, 40}, "v",
                                            44, Color::Hex(0xFFFFFF, 0.85f)));
        (void)gaviota;
    }
}

void ClipIsla::AnimaFondo() {
    // Counts the children of all kinds together, so with the shapes in build order the waves are 0
    // to 5, the sparkles 6 to 13 and the gulls 14 to 16. The first gull therefore takes 5.0 + 14 *
    // 0.3 = 9.2 seconds one way.
    int i = 0;
    for (auto& hijo : raiz->Children()) {
        Node* n = hijo.get();
        const std::string& nom = n->name;
        if (nom.rfind("ola", 0) == 0) {
            lm::Tweens::MoveX(n, n->position.x + (i % 2 ? 90.f : -90.f), 3.0f + (i % 3) * 0.5f)
                .SetEase(lm::Ease::InOutSine)
                .SetLoops(-1, lm::LoopType::Yoyo);
        } else if (nom.rfind("destello", 0) == 0) {
            n->opacity = 0.2f;
            lm::Tweens::Fade(n, 1, 0.8f + (i % 4) * 0.25f)
                .SetEase(lm::Ease::InOutSine)
                .SetLoops(-1, lm::LoopType::Yoyo);
        } else if (nom.rfind("gaviota", 0) == 0) {
            lm::Tweens::Move(n, {n->position.x + 160, n->position.y - 30}, 5.0f + i * 0.3f)
                .SetEase(lm::Ease::InOutSine)
                .SetLoops(-1, lm::LoopType::Yoyo);
        }
        ++i;
    }
}

// The new casino rises behind a burst of rays in its own colour, and stars fly out.
void ClipIsla::ConstruyeTransicion(int casino) {
    const Vec2 s = raiz->size;
    const Color color = ColorCasino(casino);
    // A soft glow in the casino's colour behind the rays; the popup's own sky shows around it.
    Node* halo = SinToques(ui::Circle(raiz, "halo", {0, -s.y * 0.05f}, s.x * 0.9f, color));
    halo->opacity = 0.35f;
    Node* rayos = SinToques(ui::Empty(raiz, "rayos", {0, -s.y * 0.05f}, {10, 10}));
    // Each bar is centred on the hub and reaches out both ways, so twelve bars 15 degrees apart,
    // from 0 to 165, make 24 rays around the full circle.
    for (int i = 0; i < 12; ++i) {
        Node* r = SinToques(ui::Box(rayos, "rayo" + std::to_string(i), {}, {s.x * 1.4f, 26},
                                    Color::Hex(0xFFF1A8, 0.25f), 13));
        r->rotation = i * 15.f;
    }
    Node* edificio =
        SinToques(ui::Box(raiz, "edificio", {0, s.y * 0.12f}, {s.x * 0.42f, s.y * 0.3f}, color, 24));
    edificio->image->outlineWidth = 8;
    edificio->image->outlineColor = Color::Hex(0xFFFFFF, 0.8f);
    SinToques(
        ui::Box(edificio, "tejado", {0, -s.y * 0.17f}, {s.x * 0.5f, s.y * 0.06f}, lm::palette::kGold, 20));
    SinToques(ui::Label(edificio, "numero", {0, 0}, {s.x * 0.3f, s.y * 0.12f}, std::to_string(casino),
                        s.y * 0.1f, lm::palette::kTextLight));
    Node* estrellas = ui::Empty(raiz, "estrellas", {0, -s.y * 0.02f}, {20, 20});
    estrellas->particles = std::make_unique<lm::ParticleBurstComponent>();
    estrellas->particles->shape = lm::Shape::Ellipse;
}

void ClipIsla::AnimaTransicion() {
    Node* rayos = raiz->Child("rayos");
    Node* edificio = raiz->Child("edificio");
    Node* estrellas = raiz->Child("estrellas");
    if (rayos) lm::Tweens::Rotate(rayos, 360, 12).SetEase(lm::Ease::Linear).SetLoops(-1);
    if (edificio) {
        // The resting place is kept before the building is moved down by half the root's height
        // and shrunk; both tweens then bring it back in 1.2 seconds.
        Vec2 destino = edificio->position;
        edificio->position.y += raiz->size.y * 0.5f;
        edificio->scale = {0.6f, 0.6f};
        lm::Tweens::Move(edificio, destino, 1.2f).SetEase(lm::Ease::OutBack);
        lm::Tweens::Scale(edificio, 1.0f, 1.2f).SetEase(lm::Ease::OutBack);
    }
    if (estrellas && estrellas->particles) {
        // A tween on the holder itself, so the burst never outlives it.
        Node* n = estrellas;
        // Works as a timer: it lasts as long as the building's rise, so the 60 particles burst out
        // as it lands.
        lm::Tweens::Scale(n, 1.0f, 1.2f).OnComplete([n] { n->particles->Emit(60); });
    }
}
