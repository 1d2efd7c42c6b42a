/*
 * Passes text keys on to I18NDictionary and returns its text.
 */
#include "match/TextosPartida.h"

#include "services/I18NDictionary.h"

std::string Traduce(std::string_view clave) {
    return I18NDictionary::GetText(clave);
}
