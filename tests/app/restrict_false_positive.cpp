// Inserting at the front of a string: correct code that g++ 12 warns about once optimised (-Wrestrict
// from <string>). Compiled by the warning check with the project's own warning options.
#include <string>

std::string Parenthesised(std::string text) {
    text.insert(0, "(", 1);
    return text + ")";
}
