#pragma once
// The translation dictionary of the current language, loaded from the XML text resource
// "XMLTranslations/" + language. Texts may hold "$$$", which the caller replaces with a number.
#include <map>
#include <optional>
#include <string>
#include <string_view>

class I18NDictionary {
public:
    // Absent until the first load.
    static std::optional<std::map<std::string, std::string, std::less<>>> dicTranslator;

    // The text for the key; null when the key is absent or no dictionary has been loaded.
    static const std::string* Get(std::string_view key);
    // The text, or "TranslationKey: " + key (logged) when there is none: what a text element shows.
    static std::string GetText(std::string_view key);
    // GetText with every "$$$" replaced by the number.
    static std::string GetText(std::string_view key, long long number);
    static std::string ReplacePlaceholder(std::string text, std::string_view value);

    // (Re)loads the dictionary for the current language.
    static void InitXML();
    // The current language name; stores the device's language first when none is stored.
    static std::string GetSysLanguaje();
    // Stores the language under "language" and reloads.
    static void ChangeLanguage(const std::string& language);
    // Home screens' short codes: "es" -> "Spanish", ..., anything else -> "English".
    static std::string LanguageFromCode(std::string_view code);

    // Parses one translation document into `into`, in document order. False when the text is not
    // well-formed XML or a key repeats (the entries before the repeat stay).
    static bool ParseInto(std::string_view xml, std::map<std::string, std::string, std::less<>>& into,
                          std::string& error);
};
