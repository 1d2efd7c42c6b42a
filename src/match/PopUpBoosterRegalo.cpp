/*
 * Announces a reward in one reusable panel that holds eight hidden pictures. Init and InitRegalo
 * choose a picture and its texts, Muestra displays them with a growing scale and confetti, and the
 * Oculta routine hides the panel two seconds later. The panel must be built before an object is
 * constructed, because the constructor finds it by name.
 */
#include "match/PopUpBoosterRegalo.h"

#include "match/ColoresPartida.h"
#include "match/MatchLayout.h"
#include "match/TextosPartida.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace {
// Init uses the TipoBooster value as an index here, so the order must follow that enum and its
// values must stay below 8. InitRegalo finds its pictures by name, so a renamed entry must be
// changed there too.
constexpr const char* kImagenes[8] = {"bolaDeOro", "marcaLibre",     "doblePuntos", "tiempo",
                                      "congelada", "lineaCongelada", "robo",        "dobleVelocidad"};
// Runs parallel to kImagenes: the same index gives the text drawn on that picture.
constexpr const char* kDibujos[8] = {"\xE2\x97\x8F",  "\xE2\x9C\x93", "x2",
                                     "+10",           "\xE2\x9D\x84", "\xE2\x9D\x84\xE2\x9D\x84",
                                     "-\xE2\x98\x85", "\xE2\x8F\xA9"};
}  // namespace

lm::Node* PopUpBoosterRegalo::Construye(lm::Node* root) {
    lm::Node* p = match_layout::Panel(root, "PopUpBoosterRegalo", {0, -80}, {760, 560}, "");
    match_layout::SinToques(p);
    p->SetActive(false);
    for (int i = 0; i < 8; ++i) {
        lm::Node* img =
            lm::ui::Circle(p, kImagenes[i], {0, -40}, 220, i < 4 ? colores::kOro : colores::kColumna[0]);
        match_layout::SinToques(img);
        lm::ui::Label(img, "dibujo", {}, {200, 200}, kDibujos[i], 100, colores::kBlanco, lm::HAlign::Centre,
                      lm::FontFace::Text);
        img->SetActive(false);
    }
    lm::ui::Label(p, "subtitulo", {0, 190}, {700, 70}, "", 48, colores::kBlanco)->Text().autoFit = true;
    lm::Node* confeti = lm::ui::Empty(p, "confeti", {0, -200}, {10, 10});
    confeti->particles = std::make_unique<lm::ParticleBurstComponent>();
    return p;
}

// A null root or a missing panel leaves nodo null, and Init and InitRegalo then do nothing, the
// rival's face included.
PopUpBoosterRegalo::PopUpBoosterRegalo(lm::Node* root, std::function<void(Emoji)> emojiRival_)
    : emojiRival(std::move(emojiRival_)) {
    nodo = root ? root->Find("PopUpBoosterRegalo") : nullptr;
}

void PopUpBoosterRegalo::EmojiRival(Emoji emoji) const {
    if (emojiRival) emojiRival(emoji);
}

void PopUpBoosterRegalo::Muestra(lm::Node* imagen, const std::string& titulo, const std::string& subtitulo) {
    if (!nodo) return;
    // The previous popup may have left its picture on, so all are switched off before one is
    // chosen.
    for (const char* n : kImagenes)
        if (lm::Node* img = nodo->Child(n)) img->SetActive(false);
    if (imagen) imagen->SetActive(true);
    if (lm::Node* t = nodo->Child("titulo")) t->SetText(titulo);
    if (lm::Node* s = nodo->Child("subtitulo")) {
        s->SetText(subtitulo);
        // Init passes an empty subtitle, which hides the node; a later gift with text turns it on
        // again.
        s->SetActive(!subtitulo.empty());
    }
    if (lm::Node* c = nodo->Child("confeti"))
        if (c->particles) c->particles->Emit(40);
    nodo->SetActive(true);
    // Reset on each showing, as the last one left the scale at or near 1 and there would be
    // nothing to grow.
    nodo->scale = {0.6f, 0.6f};
    lm::Tweens::Scale(nodo, 1.0f, 0.3f).SetEase(lm::Ease::OutBack);
    // Restarts the countdown. Otherwise a second popup shown 1.5 seconds after the first would be
    // hidden by the first routine after only half a second.
    ocultar.Stop();
    ocultar = StartRoutine(Oculta(), "OcultaPopUp");
}

lm::Routine PopUpBoosterRegalo::Oculta() {
    co_await lm::WaitSeconds(2.0f);
    nodo->SetActive(false);
}

void PopUpBoosterRegalo::Init(TipoBooster booster) {
    if (!nodo) return;
    Muestra(nodo->Child(kImagenes[static_cast<int>(booster)]), Traduce("boosterGratis"), "");
}

void PopUpBoosterRegalo::InitRegalo(TipoRegalo regalo) {
    if (!nodo) return;
    switch (regalo) {
        case TipoRegalo::casillaCongelada:
        case TipoRegalo::lineaCongelada: {
            bool casilla = regalo == TipoRegalo::casillaCongelada;
            Muestra(nodo->Child(casilla ? "congelada" : "lineaCongelada"),
                    Traduce(casilla ? "casillaCongelada" : "lineaCongelada"), "10''");
            EmojiRival(Emoji::helado);
            break;
        }
        case TipoRegalo::robo50:
        case TipoRegalo::robo100:
        case TipoRegalo::robo150: {
            const char* claves[3] = {"robo50", "robo100", "robo150"};
            // The three values run from 2 to 4, so subtracting 2 gives the index: robo100 is 3 and
            // takes claves[1]. Renumbering the enum would break this.
            Muestra(nodo->Child("robo"), Traduce("robo"), Traduce(claves[static_cast<int>(regalo) - 2]));
            EmojiRival(Emoji::muySorprendido);
            break;
        }
        // The one gift that calls for no face from the rival.
        case TipoRegalo::dobleVelocidadBolas:
            Muestra(nodo->Child("dobleVelocidad"), Traduce("doblasVelocidad"), Traduce("doblasVelocidad2"));
            break;
    }
}
