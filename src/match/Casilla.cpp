/*
 * Runs one cell: it finds the number, mark, star and prize layers by name under the cell's node
 * and switches or animates them as the cell is daubed, refused, hinted or starred. A tap goes from
 * the node's button to PulsaCasilla and out through alPulsar; what to show in answer is left to
 * the receiver, with methods such as MostrarMarca and ParpadeoRojo. The layers may be missing and
 * are tested before use, but the node itself must exist.
 */
#include "match/Casilla.h"

#include "economy/EventosTemporales.h"
#include "platform/Tween.h"

Casilla::Casilla(lm::Node* nodo_, bool deCarton_) : nodo(nodo_), deCarton(deCarton_) {
    numeroBlanco = nodo->Child("numeroBlanco");
    numeroLila = nodo->Child("numeroLila");
    numeroBlancoCasillaRoja = nodo->Child("numeroBlancoCasillaRoja");
    casillaMarcada = nodo->Child("casillaMarcada");
    casillaRoja = nodo->Child("casillaRoja");
    estrella = nodo->Child("estrella");
    multiBingoImage = nodo->Child("multiBingoImage");
    dorada = nodo->Child("dorada");
    estrella2 = nodo->Child("estrella2");
    estrellaMarcada = nodo->Child("estrellaMarcada");
    firework = nodo->Child("firework");
    casillaCofre = nodo->Child("casillaCofre");
    casillaCoin = nodo->Child("casillaCoin");
    // The handler captures this, so a cell must stay at one address while its button can fire;
    // after a move or copy the handler would still point to the old object.
    if (nodo->button) nodo->button->onClick = [this] { PulsaCasilla(); };
}

void Casilla::Start() {
    // AbrirEnCartonGrande sets casillaCartonGeneral, so it has to run before Start for a
    // general-board cell to keep its normal look.
    if (!casillaCartonGeneral && deCarton) AplicaTemporada();
}

// Christmas wins when both themes are on.
void Casilla::AplicaTemporada() {
    if (EventosTemporales::NavidadActiva()) {
        // The pre-placed star is the star a player sees most: it takes the season's star as well.
        for (lm::Node* capa : {estrella, estrella2, estrellaMarcada})
            PonSprite(capa, estrellaNavidad, 1.5f);
        PonSprite(multiBingoImage, casillaRojaNavidad, 1);
    } else if (EventosTemporales::VeranoActivo()) {
        for (lm::Node* capa : {estrella, estrella2, estrellaMarcada})
            PonSprite(capa, estrellaVerano, 1);
        PonSprite(multiBingoImage, casillaRojaVerano, 1.10469f);
    }
}

void Casilla::PonSprite(lm::Node* capa, const SpriteCasilla& sprite, float escala) {
    if (!capa) return;
    if (capa->text) {
        if (sprite.glifo) capa->SetText(sprite.glifo);
        // The font size is multiplied, not set, so a second call on the same layer compounds: 100
        // with a factor of 0.8 becomes 80, then 64. Start should therefore run once per cell.
        capa->text->fontSize *= sprite.tamano;
        capa->text->color = sprite.color;
        capa->text->outlineColor = sprite.contorno;
        capa->text->outlineWidth = sprite.grosorContorno;
    } else if (capa->image) {
        capa->image->color = sprite.color;
        capa->image->outlineColor = sprite.contorno;
        capa->image->outlineWidth = sprite.grosorContorno;
    }
    // The scale adds to the font factor: the Christmas star, with tamano 0.8 and escala 1.5, is
    // drawn at 0.8 × 1.5 = 1.2 times its original font size.
    capa->scale = {escala, escala};
}

void Casilla::SetNumero(int num) {
    numero = num;
    std::string texto = std::to_string(num);
    for (lm::Node* t : {numeroBlanco, numeroLila, numeroBlancoCasillaRoja})
        if (t) t->SetText(texto);
}

// Only the labels are emptied; numero keeps its value, so Par() still gives the cell's number.
void Casilla::BlanquearNumeros() {
    for (lm::Node* t : {numeroBlanco, numeroLila, numeroBlancoCasillaRoja})
        if (t) t->SetText("");
}

void Casilla::MostrarMarca() {
    if (casillaMarcada) {
        casillaMarcada->SetActive(true);
        casillaMarcada->opacity = 1;
        casillaMarcada->scale = {0.3f, 0.3f};
        lm::Tweens::Scale(casillaMarcada, 1.0f, 0.25f).SetEase(lm::Ease::OutBack);
    }
    if (casillaRoja) {
        // A flash from ParpadeoRojo may still be running, and without the kill its remaining fades
        // would bring the red back over the mark.
        lm::Tweens::KillTarget(casillaRoja);
        casillaRoja->opacity = 0;
    }
}

void Casilla::PulsaCasilla() {
    // The tap sets no flag here, so the receiver has to set yaPulsada if further taps are to be
    // refused.
    if (casillaEstrella || yaPulsada || congelada || !alPulsar) return;
    alPulsar(*this);
}

void Casilla::ParpadeoRojo() {
    if (!casillaRoja) return;
    // Killing the previous flash keeps quick repeated errors from running two sequences on one
    // opacity. The new one blinks twice, 0.4 s each, and ends at opacity 0 with the layer still
    // active.
    lm::Tweens::KillTarget(casillaRoja);
    casillaRoja->SetActive(true);
    casillaRoja->opacity = 0;
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::Fade(casillaRoja, 1, 0.3f))
        .Append(lm::Tweens::Fade(casillaRoja, 0, 0.1f))
        .Append(lm::Tweens::Fade(casillaRoja, 1, 0.3f))
        .Append(lm::Tweens::Fade(casillaRoja, 0, 0.1f));
}

void Casilla::PonerEstrella() {
    // Stops a running animation and resets the scale, so a punch cut off halfway cannot leave the
    // cell at the wrong size.
    lm::Tweens::KillTarget(nodo, true);
    nodo->scale = {1, 1};
    auto crece = [this] {
        auto& seq = lm::Tweens::NewSequence();
        seq.Append(lm::Tweens::Scale(nodo, 1.2f, 0.5f)).Append(lm::Tweens::Scale(nodo, 1.0f, 0.5f));
    };
    // A cell can be part of more than one bingo. The first call swaps number for star and sets
    // yaEnBingo; later calls only add the multi-bingo highlight, as the number is already gone.
    // Both pulse the cell and fire the firework.
    if (yaEnBingo) {
        if (multiBingoImage) {
            multiBingoImage->SetActive(true);
            multiBingoImage->opacity = 0;
            lm::Tweens::Fade(multiBingoImage, 1, 0.3f);
        }
        crece();
    } else {
        yaEnBingo = true;
        BlanquearNumeros();
        for (lm::Node* t : {numeroBlanco, numeroLila, numeroBlancoCasillaRoja})
            if (t) lm::Tweens::Fade(t, 0, 0.1f);
        for (lm::Node* capa : {estrella, dorada}) {
            if (!capa) continue;
            capa->SetActive(true);
            capa->opacity = 0;
            lm::Tweens::Fade(capa, 1, 0.3f);
        }
        if (casillaMarcada) lm::Tweens::Fade(casillaMarcada, 0, 0.3f);
        crece();
    }
    if (firework) {
        firework->SetActive(true);
        if (firework->particles) firework->particles->Emit(14);
        // The delayed call copies the node pointer instead of using this, so after 3 seconds it
        // needs the node alive but not the Casilla.
        lm::Node* f = firework;
        lm::Tweens::Delay(3.0f, [f] { f->SetActive(false); });
    }
}

void Casilla::AbrirEnCartonGrande() {
    casillaCartonGeneral = true;
    yaPulsada = true;
    if (casillaMarcada) casillaMarcada->SetActive(true);
    if (nodo->button) nodo->button->interactable = false;
}

void Casilla::MarcarEnCartonGrande() {
    if (casillaMarcada) {
        casillaMarcada->SetActive(true);
        casillaMarcada->opacity = 1;
    }
    if (casillaRoja) casillaRoja->SetActive(false);
}

void Casilla::MarcarEstrella() {
    if (estrellaMarcada) {
        estrellaMarcada->SetActive(true);
        estrellaMarcada->opacity = 1;
    }
    for (lm::Node* t : {numeroBlanco, numeroLila, numeroBlancoCasillaRoja})
        if (t) t->SetActive(false);
    // Either of the first two flags is enough for PulsaCasilla to refuse the centre star.
    yaPulsada = true;
    casillaEstrella = true;
    Marcada = true;
}

void Casilla::Latido(lm::Node* overlay) {
    overlay->SetActive(true);
    overlay->opacity = 1;
    // One beat takes 0.5 + 0.5 + 0.1 = 1.1 s, so three loops last 3.3 s.
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::Scale(overlay, 1.5f, 0.5f))
        .Append(lm::Tweens::Scale(overlay, 1.0f, 0.5f))
        .AppendInterval(0.1f)
        .SetLoops(3);
}

void Casilla::MarcarCofre() {
    if (casillaCofre) Latido(casillaCofre);
    // Set even when the chest layer is missing. yaPulsada stays as it was, so the cell can still
    // be tapped.
    Marcada = true;
}

void Casilla::MarcarCoin() {
    if (casillaCoin) Latido(casillaCoin);
    Marcada = true;
}

void Casilla::AnimacionPista() {
    lm::Tweens::KillTarget(nodo, true);
    nodo->scale = {1, 1};
    lm::Tweens::PunchScale(nodo, {0.25f, 0.25f}, 0.8f, 6);
    if (numeroLila && numeroBlanco) {
        lm::Node* lila = numeroLila;
        lila->SetActive(true);
        lila->opacity = 1;
        lm::Tweens::Fade(lila, 0, 1.2f);
    }
}

void Casilla::EstrellaMarcaLibre() {
    // yaEnBingo is left alone, so a later PonerEstrella still takes its first-bingo branch for
    // this cell.
    BlanquearNumeros();
    if (estrella) {
        estrella->SetActive(true);
        estrella->opacity = 0;
        lm::Tweens::Fade(estrella, 1, 0.3f);
    }
}

void Casilla::AbrirCofre() {
    if (!casillaCofre) return;
    // Latido may still be pulsing this node and would work against the opening. TieneCofre stays
    // true until the callback hides the chest, 0.3 + 0.4 = 0.7 s later.
    lm::Tweens::KillTarget(casillaCofre);
    lm::Node* cofre = casillaCofre;
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::Scale(cofre, 1.6f, 0.3f))
        .Append(lm::Tweens::Fade(cofre, 0, 0.4f))
        .AppendCallback([cofre] { cofre->SetActive(false); });
}

void Casilla::AnimarCoin() {
    if (!casillaCoin) return;
    lm::Tweens::KillTarget(casillaCoin);
    lm::Node* coin = casillaCoin;
    auto& seq = lm::Tweens::NewSequence();
    seq.Append(lm::Tweens::MoveY(coin, -120, 0.5f))
        .Join(lm::Tweens::Fade(coin, 0, 0.5f))
        .AppendCallback([coin] { coin->SetActive(false); });
}
