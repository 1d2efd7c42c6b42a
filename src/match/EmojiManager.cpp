/*
 * Draws the emoji faces of the player and the rival from circles, rings, boxes and glyphs and
 * animates them over the match. Adjunta adds the controller and puts both launch calls into the
 * match hooks, Open builds one hidden face per side, and a launch repaints that side's face and
 * plays its fade and punch. A face owns the parts for all kinds at once and a kind only switches
 * them on or off, so the part names in CreaCara and PintaCara must agree.
 */
#include "match/EmojiManager.h"

#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "platform/Ui.h"

namespace {

using lm::Color;
using lm::Node;
using lm::Vec2;
namespace ui = lm::ui;

constexpr Color kCara = Color::Hex(0xFFD23F);
constexpr Color kCaraHelada = Color::Hex(0x9FE3FF);
constexpr Color kCaraOuch = Color::Hex(0xFF9A5A);
constexpr Color kRasgo = Color::Hex(0x3A2410);
constexpr Color kMejilla = Color::Hex(0xFF6FA8, 0.7f);
constexpr Color kLagrima = Color::Hex(0x46B4FF);

// How one kind looks: eye and mouth glyphs ("" for a round eye dot), and the touches.
struct Rasgos {
    Color cara;
    const char* ojoIzq;
    const char* ojoDer;
    const char* boca;  // a glyph, or "" for an open round mouth
    bool bocaAnillo;   // an open mouth drawn as a ring (surprise)
    bool gafas, mejillas, lagrima, escarcha;
};

// The flags in each row are positional: bocaAnillo, gafas, mejillas, lagrima, escarcha. A field
// added to Rasgos in the middle would shift them in all the rows.
Rasgos RasgosDe(Emoji e) {
    switch (e) {
        case Emoji::helado:
            return {kCaraHelada, "", "", "\xE2\x80\x94", false, false, false, false, true};
        case Emoji::estrellas:
            return {kCara, "\xE2\x98\x85", "\xE2\x98\x85", "\xE2\x97\xA1", false, false, false, false, false};
        case Emoji::gafasDeSol:
            return {kCara, "", "", "\xE2\x97\xA1", false, true, false, false, false};
        case Emoji::sonrojadoFeliz:
            return {kCara, "^", "^", "\xE2\x97\xA1", false, false, true, false, false};
        case Emoji::riendo:
            // An empty mouth with bocaAnillo false means the filled open mouth; muySorprendido
            // sets the flag and gets the ring instead.
            return {kCara, "^", "^", "", false, false, false, false, false};
        case Emoji::ojosTorcidos:
            return {kCara, "o", "O", "~", false, false, false, false, false};
        case Emoji::muySorprendido:
            return {kCara, "O", "O", "", true, false, false, false, false};
        case Emoji::ouch:
            return {kCaraOuch, ">", "<", "~", false, false, false, false, false};
        case Emoji::lagrima:
            return {kCara, "", "", "\xE2\x97\xA0", false, false, false, true, false};
        case Emoji::satisfecho:
            return {kCara, "\xE2\x80\x94", "\xE2\x80\x94", "\xE2\x97\xA1", false, false, true, false, false};
    }
    // A value outside the enum falls through to a plain smiling face with dot eyes.
    return {kCara, "", "", "\xE2\x97\xA1", false, false, false, false, false};
}

void Ojo(Node* cara, const char* nombre, float x, float d, const char* glifo) {
    Node* ojo = cara->Child(nombre);
    // An empty glyph means the circle itself is the eye. Otherwise the circle turns transparent
    // and only its text shows, so one node serves both styles and each repaint sets both fill and
    // text.
    bool punto = glifo[0] == '\0';
    ojo->image->color = punto ? kRasgo : Color(0, 0, 0, 0);
    ojo->SetText(punto ? std::string() : std::string(glifo));
    ojo->position = {x, -d * 0.1f};
}

}  // namespace

EmojiManager* EmojiManager::Adjunta(lm::Scene& scene, MatchHooks& hooks) {
    auto* emojis = scene.AddController<EmojiManager>();
    // The hooks keep a plain pointer to the controller, so it must still exist whenever the match
    // calls them.
    hooks.lanzaEmojiUsuario = [emojis](Emoji e) { emojis->LanzaEmojiUsuario(e); };
    hooks.lanzaEmojiRival = [emojis](Emoji e) { emojis->LanzaEmojiRival(e); };
    return emojis;
}

void EmojiManager::Open() {
    // Each face sits on its side's anchor of the header; without anchors the faces go near the top.
    auto coloca = [this](const char* ancla, const char* nombre, Vec2 porDefecto) {
        Node* a = Find(ancla);
        Node* padre = a ? a : Root();
        // On an anchor the face sits at the anchor's own origin; the fallback position counts only
        // when the parent is the root.
        return CreaCara(padre, nombre, a ? Vec2{} : porDefecto, 92);
    };
    usuario = coloca("Cabecera/anclaEmojiUsuario", "usuario", {-455, -780});
    rival = coloca("Cabecera/anclaEmojiRival", "rival", {455, -780});
}

// Positions and sizes are fractions of the diameter d, so the face scales as a whole: with d = 92
// the glyph mouth sits 0.2 × 92 = 18.4 from the centre.
Node* EmojiManager::CreaCara(Node* parent, const char* nombre, Vec2 pos, float d) {
    Node* cara = match_layout::SinToques(ui::Circle(parent, nombre, pos, d, kCara));
    cara->image->outlineWidth = 3;
    cara->image->outlineColor = kRasgo;
    cara->image->shadowSize = 6;
    for (const char* ojo : {"ojoIzq", "ojoDer"}) {
        Node* o = ui::Circle(cara, ojo, {}, d * 0.16f, kRasgo);
        o->size = {d * 0.3f, d * 0.3f};
        o->Text().font = lm::FontFace::Text;
        o->text->fontSize = d * 0.26f;
        o->text->color = kRasgo;
        o->text->bold = true;
    }
    Node* boca = ui::Label(cara, "boca", {0, d * 0.2f}, {d * 0.6f, d * 0.36f}, "", d * 0.4f, kRasgo,
                           lm::HAlign::Centre, lm::FontFace::Text);
    boca->Text().bold = true;
    // The filled mouth and the ring share one spot close to the glyph mouth; PintaCara leaves just
    // one of the three visible.
    ui::Circle(cara, "bocaAbierta", {0, d * 0.24f}, d * 0.26f, kRasgo);
    ui::Ring(cara, "bocaAnillo", {0, d * 0.24f}, d * 0.24f, d * 0.05f, kRasgo);
    Node* gafas = ui::Empty(cara, "gafas", {0, -d * 0.1f}, {d * 0.8f, d * 0.24f});
    ui::Box(gafas, "izq", {-d * 0.19f, 0}, {d * 0.32f, d * 0.22f}, Color::Hex(0x15151F), d * 0.08f);
    ui::Box(gafas, "der", {d * 0.19f, 0}, {d * 0.32f, d * 0.22f}, Color::Hex(0x15151F), d * 0.08f);
    ui::Box(gafas, "puente", {0, -d * 0.04f}, {d * 0.12f, d * 0.04f}, Color::Hex(0x15151F));
    Node* mejillas = ui::Empty(cara, "mejillas", {0, d * 0.1f}, {d, d * 0.2f});
    ui::Circle(mejillas, "izq", {-d * 0.3f, 0}, d * 0.16f, kMejilla);
    ui::Circle(mejillas, "der", {d * 0.3f, 0}, d * 0.16f, kMejilla);
    ui::Circle(cara, "lagrima", {d * 0.24f, d * 0.08f}, d * 0.14f, kLagrima)->scale = {0.8f, 1.25f};
    Node* escarcha = ui::Ring(cara, "escarcha", {}, d * 1.08f, d * 0.06f, Color::Hex(0xE8FBFF));
    escarcha->opacity = 0.9f;
    // Not meant to be seen: this transparent, inactive label holds the name of the kind last
    // painted, which PintaCara writes.
    ui::Label(cara, "tipo", {}, {1, 1}, "", 1, Color(0, 0, 0, 0))->SetActive(false);
    for (auto& hijo : cara->Children())
        match_layout::SinToques(hijo.get());
    cara->opacity = 0;
    cara->SetActive(false);
    // Without a first paint the new face would have its glasses, tear, frost and both open mouths
    // switched on together.
    PintaCara(cara, Emoji::sonrojadoFeliz);
    return cara;
}

void EmojiManager::PintaCara(Node* cara, Emoji emoji) {
    if (!cara) return;
    // The diameter is read back from the node, so it need not be stored; the punch in Lanza
    // changes scale, not size, and does not disturb it.
    float d = cara->size.x;
    Rasgos r = RasgosDe(emoji);
    cara->image->color = r.cara;
    Ojo(cara, "ojoIzq", -d * 0.19f, d, r.ojoIzq);
    Ojo(cara, "ojoDer", d * 0.19f, d, r.ojoDer);
    bool abierta = r.boca[0] == '\0';
    cara->Child("boca")->SetText(abierta ? std::string() : std::string(r.boca));
    // The dot needs an empty glyph and no ring. With a glyph both stay off, since no row in
    // RasgosDe combines a glyph with the ring.
    cara->Child("bocaAbierta")->SetActive(abierta && !r.bocaAnillo);
    cara->Child("bocaAnillo")->SetActive(r.bocaAnillo);
    cara->Child("gafas")->SetActive(r.gafas);
    // Sunglasses cover the eyes.
    cara->Child("ojoIzq")->SetActive(!r.gafas);
    cara->Child("ojoDer")->SetActive(!r.gafas);
    cara->Child("mejillas")->SetActive(r.mejillas);
    cara->Child("lagrima")->SetActive(r.lagrima);
    cara->Child("escarcha")->SetActive(r.escarcha);
    cara->Child("tipo")->SetText(Nombre(emoji));
}

const char* EmojiManager::Nombre(Emoji e) {
    switch (e) {
        case Emoji::helado:
            return "helado";
        case Emoji::estrellas:
            return "estrellas";
        case Emoji::gafasDeSol:
            return "gafasDeSol";
        case Emoji::sonrojadoFeliz:
            return "sonrojadoFeliz";
        case Emoji::riendo:
            return "riendo";
        case Emoji::ojosTorcidos:
            return "ojosTorcidos";
        case Emoji::muySorprendido:
            return "muySorprendido";
        case Emoji::ouch:
            return "ouch";
        case Emoji::lagrima:
            return "lagrima";
        case Emoji::satisfecho:
            return "satisfecho";
    }
    return "";
}

void EmojiManager::LanzaEmojiUsuario(Emoji emoji) {
    Lanza(usuario, animacionUsuario, emoji);
}

void EmojiManager::LanzaEmojiRival(Emoji emoji) {
    Lanza(rival, animacionRival, emoji);
}

// animacion refers to the id of the side being launched, so a new emoji cuts short only that
// side's animation and the other face plays on.
void EmojiManager::Lanza(Node* cara, lm::TweenId& animacion, Emoji emoji) {
    if (!cara) return;
    PintaCara(cara, emoji);
    // The old sequence has to go first, or its remaining fades would act on the opacity of the
    // face just launched.
    if (animacion) lm::Tweens::Kill(animacion);
    cara->SetActive(true);
    // A killed sequence can stop at any point, so opacity and scale go back to their starting
    // values before the new one begins.
    cara->opacity = 0;
    cara->scale = {1, 1};
    auto& seq = lm::Tweens::NewSequence();
    // Fade in, one elastic punch, fade out.
    seq.Append(lm::Tweens::Fade(cara, 1, 0.5f))
        .Append(lm::Tweens::PunchScale(cara, {1.5f, 1.5f}, 1.5f, 1, 1))
        .Append(lm::Tweens::Fade(cara, 0, 2));
    // Kept so that the next launch can stop this sequence, which runs 0.5 + 1.5 + 2 = 4 s and ends
    // at opacity 0 with the node still active. The id is not cleared at the end, so a later Kill
    // may get one that has already finished.
    animacion = seq.Id();
}
