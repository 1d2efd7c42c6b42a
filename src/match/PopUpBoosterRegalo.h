#pragma once
// The popup that announces an energy-bar reward: a free booster or a gift.
#include <functional>

#include "match/MatchHooks.h"
#include "match/RepartoPartida.h"
#include "platform/Node.h"
#include "platform/Routine.h"

class PopUpBoosterRegalo : public lm::RoutineOwner {
public:
    enum class TipoRegalo {
        casillaCongelada = 0,
        lineaCongelada = 1,
        robo50 = 2,
        robo100 = 3,
        robo150 = 4,
        dobleVelocidadBolas = 5
    };

    // Builds the popup's nodes under the screen root.
    static lm::Node* Construye(lm::Node* root);

    // `emojiRival`: the rival's face a gift calls for (may be empty).
    PopUpBoosterRegalo(lm::Node* root, std::function<void(Emoji)> emojiRival);

    void Init(TipoBooster booster);
    void InitRegalo(TipoRegalo regalo);

    lm::Node* nodo = nullptr;

private:
    void Muestra(lm::Node* imagen, const std::string& titulo, const std::string& subtitulo);
    lm::Routine Oculta();
    void EmojiRival(Emoji emoji) const;
    std::function<void(Emoji)> emojiRival;
    lm::RoutineHandle ocultar;
};
