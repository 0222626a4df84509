/*
 * Builds one list of lowercase key names on first use and answers whether a given name is in it.
 * The list is read-only from then on, and a lookup lowercases its own copy of the name before
 * scanning the list from the front.
 */
#include "platform/input/key_names.h"

#include <algorithm>
#include <cctype>

namespace engine {

const std::vector<std::string>& KeyNames() {
    // A function-local static is set up once even when several threads make the first call, and
    // the returned reference stays valid until static destruction.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (char c = 'a'; c <= 'z'; ++c) out.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) out.emplace_back(1, c);
        for (const char* named : {"space",      "return",      "escape",    "tab",
                                  "backspace",  "delete",      "insert",    "home",
                                  "end",        "pageup",      "pagedown",  "up",
                                  "down",       "left",        "right",     "capslock",
                                  "left shift", "right shift", "left ctrl", "right ctrl",
                                  "left alt",   "right alt",   "left gui",  "right gui",
                                  "menu",       "printscreen", "pause",     "keypad enter",
                                  "keypad +",   "keypad -",    "keypad *",  "keypad /",
                                  "keypad .",   ",",           ".",         "/",
                                  ";",          "'",           "[",         "]",
                                  "\\",         "-",           "=",         "`"})
            out.emplace_back(named);
        for (int f = 1; f <= 24; ++f) out.push_back("f" + std::to_string(f));
        for (int k = 0; k <= 9; ++k) out.push_back("keypad " + std::to_string(k));
        return out;
    }();
    return names;
}

bool IsKeyName(std::string_view name) {
    std::string key(name);
    // std::tolower is undefined for a negative char, hence the cast to unsigned char. Only case is
    // evened out: "Left Shift" is found, "leftshift" and an empty name are not.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto& names = KeyNames();
    return std::find(names.begin(), names.end(), key) != names.end();
}

}  // namespace engine
