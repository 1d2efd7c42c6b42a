/*
 * Loads one language's XML file into a map and answers lookups from it, showing the key itself
 * when a lookup fails. InitXML has to run before any lookup can succeed; it takes the language
 * from the stored preference and turns to English when that file is missing or malformed. Changing
 * the language reloads the map but redraws nothing, so texts on screen need filling again.
 */
#include "services/I18NDictionary.h"

#include <pugixml.hpp>

#include "backend/PreferenceKeys.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Paths.h"

std::optional<std::map<std::string, std::string, std::less<>>> I18NDictionary::dicTranslator;

namespace {

const std::string kFolder = "XMLTranslations/";
const std::string kTranslationKeyPrefix = "TranslationKey: ";

// Tries the name with the .xml extension first, then without it.
std::optional<std::string> ReadTranslation(const std::string& language) {
    if (auto text = lm::Paths::ReadAssetText(kFolder + language + ".xml")) return text;
    return lm::Paths::ReadAssetText(kFolder + language);
}

// The element's inner text: every text below it, in document order.
void AppendInnerText(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            AppendInnerText(child, out);
    }
}

}  // namespace

// The pointer goes into the map itself, so it is valid only until the next load replaces the
// dictionary; GetText returns a copy instead.
const std::string* I18NDictionary::Get(std::string_view key) {
    if (!dicTranslator) return nullptr;
    auto it = dicTranslator->find(key);
    return it == dicTranslator->end() ? nullptr : &it->second;
}

std::string I18NDictionary::GetText(std::string_view key) {
    if (const std::string* text = Get(key)) return *text;
    lm::Log::Error("Can't obtain translation: ", key);
    return kTranslationKeyPrefix + std::string(key);
}

std::string I18NDictionary::GetText(std::string_view key, long long number) {
    return ReplacePlaceholder(GetText(key), std::to_string(number));
}

// The search resumes after the inserted value, so a value that itself holds the placeholder is not
// expanded again. With "$$$ of $$$" and "12", the first match is at 0, the search resumes at 2 and
// the result is "12 of 12".
std::string I18NDictionary::ReplacePlaceholder(std::string text, std::string_view value) {
    static const std::string kPlaceholder = "$$$";
    for (size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + value.size()))
        text.replace(at, kPlaceholder.size(), value);
    return text;
}

bool I18NDictionary::ParseInto(std::string_view xml, std::map<std::string, std::string, std::less<>>& into,
                               std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        error = "no root element";
        return false;
    }
    // An element directly under the root is one entry, with its name as the key. Text in nested
    // elements is joined in: "Won " followed by a nested element holding "$$$" gives "Won $$$".
    for (pugi::xml_node element : root.children()) {
        if (element.type() != pugi::node_element) continue;
        std::string text;
        AppendInnerText(element, text);
        // A repeated key ends the load here; what came before stays.
        if (!into.emplace(element.name(), std::move(text)).second) {
            error = std::string("duplicate key ") + element.name();
            return false;
        }
    }
    return true;
}

void I18NDictionary::InitXML() {
    // An empty map replaces the old one before anything is read, so after a failed load GetText
    // shows keys, not texts of the previous language.
    dicTranslator.emplace();
    std::string language = GetSysLanguaje();
    lm::Log::Info("Trying to load: ", kFolder, language);
    std::optional<std::string> text = ReadTranslation(language);
    bool english = language == "English";
    if (!text && !english) {
        lm::Log::Info("Can't load file\nTrying to load: ", kFolder, "English");
        text = ReadTranslation("English");
        english = true;
    }
    if (!text) {
        lm::Log::Error("Can't load translation XML file");
        return;
    }
    std::string error;
    if (ParseInto(*text, *dicTranslator, error)) {
        lm::Log::Info("Load succeed");
        return;
    }
    // Matches the start of the message ParseInto writes for a repeated key, so the two strings
    // must stay in step. This case keeps the entries read so far and does not turn to English.
    if (error.rfind("duplicate key", 0) == 0) {
        lm::Log::Error("Translation file ", language, ": ", error);
        return;
    }
    lm::Log::Error("Translation file ", english ? std::string("English") : language,
                   " is not valid XML: ", error);
    if (english) {
        dicTranslator.emplace();
        return;
    }
    // A damaged file is treated like a missing one: English instead.
    dicTranslator.emplace();
    lm::Log::Info("Trying to load: ", kFolder, "English");
    text = ReadTranslation("English");
    if (!text) {
        lm::Log::Error("Can't load translation XML file");
        return;
    }
    if (ParseInto(*text, *dicTranslator, error))
        lm::Log::Info("Load succeed");
    else
        lm::Log::Error("Translation file English: ", error);
}

std::string I18NDictionary::GetSysLanguaje() {
    // Once a language is stored, a later change of the device's language has no effect here.
    if (!pref::language.Exists()) pref::language.Set(lm::Device::SystemLanguage());
    return pref::language.Get();
}

void I18NDictionary::ChangeLanguage(const std::string& language) {
    // Stored first, because InitXML reads the language back from the preference.
    pref::language.Set(language);
    InitXML();
}

// Codes are compared exactly, so "ES" or "es-MX" gives English.
std::string I18NDictionary::LanguageFromCode(std::string_view code) {
    if (code == "es") return "Spanish";
    if (code == "fr") return "French";
    if (code == "de") return "German";
    if (code == "it") return "Italian";
    if (code == "pt") return "Portuguese";
    return "English";
}
