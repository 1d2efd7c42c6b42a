/*
 * Writes the translation into its node once by itself, at Start if the node is visible then,
 * otherwise on the first Update that finds it visible. Later refreshes come from calls to
 * ChangeText or ChangeAllTexts.
 */
#include "services/I18N.h"

#include "services/I18NDictionary.h"

I18N::I18N(lm::Node* element_, std::string key_) : key(std::move(key_)), element(element_) {}

std::string I18N::EffectiveKey() const {
    if (!key.empty() || !element) return key;
    return element->name;
}

void I18N::Start() {
    if (element && element->ActiveInHierarchy()) ChangeText();
}

void I18N::Update() {
    if (!filled && element && element->ActiveInHierarchy()) ChangeText();
}

void I18N::ChangeText() {
    if (!element) return;
    // A call while the element is hidden counts too, so Update does not fill it again.
    filled = true;
    element->SetText(I18NDictionary::GetText(EffectiveKey()));
}

void I18N::ChangeAllTexts() {
    lm::Scene* scene = lm::SceneManager::Get().Active();
    if (!scene) return;
    for (auto& controller : scene->Controllers())
        if (auto* text = dynamic_cast<I18N*>(controller.get())) text->ChangeText();
}
