/*
 * Answers questions about the running game in JSON, so the page can learn what is on screen and
 * where. lumora_automation passes the request text to AnswerAutomation, which picks a helper by
 * the "q" field; the helpers look through the active scene, the overlay and the match. Nodes are
 * reported in the one form Describe gives them.
 */
#include "backends/web/WebAutomation.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "match/Casilla.h"
#include "match/GameManager.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace lm::web {

namespace {

using nlohmann::json;

// An empty path means the active scene's root. Otherwise the scene is searched before the overlay,
// so a path found in both gives the scene's node.
Node* FindNode(const std::string& path) {
    SceneManager& scenes = SceneManager::Get();
    if (path.empty()) return scenes.Active() ? scenes.Active()->Root() : nullptr;
    if (Scene* scene = scenes.Active())
        if (Node* n = scene->Root()->Find(path)) return n;
    return scenes.Overlay() ? scenes.Overlay()->Find(path) : nullptr;
}

// Accepts null, so a failed FindNode can be passed straight in. It does not test whether the node
// lies off screen or behind another.
bool Visible(const Node* n) {
    return n && n->ActiveInHierarchy() && n->WorldOpacity() > 0;
}

// x and y are the node's local origin in world space, while w and h come from its world bounds.
// "text" and "interactable" appear only on nodes that have such a part.
json Describe(const Node& n) {
    const Vec2 centre = n.WorldTransform().Apply({0, 0});
    const Rect box = n.WorldBounds();
    json out = {{"found", true}, {"visible", Visible(&n)}, {"x", centre.x}, {"y", centre.y}, {"w", box.w},
                {"h", box.h},    {"path", n.Path()}};
    if (n.text) out["text"] = n.text->text;
    if (n.button) out["interactable"] = n.button->interactable;
    return out;
}

// The match on the screen now showing, if any.
GameManager* ActiveMatch() {
    Scene* active = SceneManager::Get().Active();
    return active ? active->GetController<GameManager>() : nullptr;
}

// Cells the player could mark now: called number, not yet pressed, visible. The called letter
// picks the column, so only that column of each card is searched. Cards count from 1.
json Daubable() {
    json cells = json::array();
    GameManager* gm = ActiveMatch();
    if (!gm || gm->GetGameEnded()) return cells;
    for (const ParNumero& called : gm->numerosUsadosBolas) {
        const int column = Bola::Columna(called.letra);
        for (int card = 1; card <= gm->CartonesEnJuego(); ++card)
            for (Casilla* cell : gm->Columna(card, column))
                if (cell->numero == called.numero && !cell->yaPulsada && Visible(cell->nodo))
                    cells.push_back(Describe(*cell->nodo));
    }
    return cells;
}

// Cells daubed so far on the cards in play.
int Daubed() {
    GameManager* gm = ActiveMatch();
    int count = 0;
    if (!gm) return 0;
    // Pressed star cells are left out, so the count covers only the other cells.
    for (int card = 1; card <= gm->CartonesEnJuego(); ++card)
        for (int column = 0; column < 5; ++column)
            for (Casilla* cell : gm->Columna(card, column))
                if (cell->yaPulsada && !cell->casillaEstrella) ++count;
    return count;
}

// Walks the tree with its own stack. The last child pushed is popped first, so later siblings come
// before earlier ones in the answer.
json Buttons(Node* root) {
    json buttons = json::array();
    if (!Visible(root)) return buttons;
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Skips the whole subtree, as nothing below an inactive node is active in the hierarchy.
        if (!n->ActiveSelf()) continue;
        if (n->button && n->button->interactable && Visible(n)) buttons.push_back(Describe(*n));
        for (const auto& child : n->Children())
            stack.push_back(child.get());
    }
    return buttons;
}

}  // namespace

std::string AnswerAutomation(const std::string& requestJson) {
    const json request = json::parse(requestJson, nullptr, false);
    // Text that does not parse, or is not an object, leaves q empty and ends at "unknown
    // question".
    const std::string q = request.is_object() ? request.value("q", "") : "";
    json answer;
    if (q == "scene") {
        answer = {{"scene", SceneManager::Get().ActiveName()}};
    } else if (q == "node") {
        Node* n = FindNode(request.value("path", ""));
        answer = n ? Describe(*n) : json{{"found", false}};
    } else if (q == "drawlist") {
        answer = {{"commands", Engine::Get().BuildDrawList().Size()}};
    } else if (q == "daubable") {
        answer = {{"cells", Daubable()}, {"daubed", Daubed()}};
    } else if (q == "buttons") {
        answer = {{"buttons", Buttons(FindNode(request.value("path", "")))}};
    } else {
        answer = {{"error", "unknown question"}};
    }
    // Node texts may hold invalid UTF-8; replacing it keeps dump from throwing.
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace lm::web

// The answer as a malloc'd string the page frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* lumora_automation(const char* requestJson) {
    const std::string answer = lm::web::AnswerAutomation(requestJson ? requestJson : "");
    char* out = static_cast<char*>(std::malloc(answer.size() + 1));
    // The extra byte takes the terminating zero along. When malloc fails the page gets null.
    if (out) std::memcpy(out, answer.c_str(), answer.size() + 1);
    return out;
}
