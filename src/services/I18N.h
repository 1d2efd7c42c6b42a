#pragma once
// The text component: binds a text element to a translation key and fills it when the element is first
// shown and whenever a screen asks (after a language change, say). Add it to the screen that owns the
// element:  scene.AddController<I18N>(node, "total");  An empty key uses the element's name.
// For rows created and destroyed while a screen is open, call I18NDictionary::GetText instead.
#include <string>

#include "platform/Node.h"
#include "platform/Scene.h"

class I18N : public lm::Controller {
public:
    I18N(lm::Node* element, std::string key = {});

    std::string key;

    void Start() override;   // fills the element when it is already shown
    void Update() override;  // fills it the first time it is shown
    void ChangeText();
    lm::Node* Element() const { return element; }
    std::string EffectiveKey() const;

    // Fills every I18N of the active screen.
    static void ChangeAllTexts();

private:
    lm::Node* element;
    bool filled = false;
};
