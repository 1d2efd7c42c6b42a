#pragma once
// The small faces that react for the player and for the rival during a match. Each face kind is drawn
// by code (a round face with eyes, mouth and an extra touch); one animation runs per side at a time.
#include "match/MatchHooks.h"
#include "platform/Node.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

class EmojiManager : public lm::Controller {
public:
    EmojiManager() = default;

    // Adds the faces to a match screen and fills the match controller's emoji hooks.
    static EmojiManager* Adjunta(lm::Scene& scene, MatchHooks& hooks);

    void Open() override;

    lm::Node* usuario = nullptr;
    lm::Node* rival = nullptr;

    void LanzaEmojiUsuario(Emoji emoji);
    void LanzaEmojiRival(Emoji emoji);

    // Builds a face image under `parent` (hidden, opacity 0) and draws `emoji` on it.
    static lm::Node* CreaCara(lm::Node* parent, const char* nombre, lm::Vec2 pos, float diametro);
    // Redraws the face's features for a kind; the kind's name is kept in the node's "tipo" child text.
    static void PintaCara(lm::Node* cara, Emoji emoji);
    static const char* Nombre(Emoji emoji);

private:
    void Lanza(lm::Node* cara, lm::TweenId& animacion, Emoji emoji);
    lm::TweenId animacionUsuario = 0, animacionRival = 0;
};
