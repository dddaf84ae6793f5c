// Tokens from the table: a character that types itself, or a name in < and >; a token is
// canonical when it is what the writer makes of the key it reads as.
#include "keys/key_token.h"

#include "keys/key_table.h"

namespace keys {

namespace {

// The wire reads at most max_key_token bytes for a key.
constexpr bool names_fit_the_wire() {
    for (const KeyName& n : key_names)
        if (n.name.size() + 2 > max_key_token) return false;
    return true;
}
static_assert(names_fit_the_wire());

} // namespace

std::string key_token(const pc::Key& k) {
    if (k.event == 0 && types_itself(k.ascii)) return std::string(1, static_cast<char>(k.ascii));
    const std::string name = name_of_key(k);
    if (name.empty()) return {};
    std::string token = "<";
    token += name;
    token += '>';
    return token;
}

std::optional<pc::Key> key_of_token(std::string_view token) {
    std::optional<pc::Key> k;
    if (token.size() == 1 && types_itself(static_cast<uint8_t>(token[0])))
        k = pc::Key{static_cast<uint8_t>(token[0]), 0};
    else if (token.size() > 2 && token.size() <= max_key_token && token.front() == '<' &&
             token.back() == '>')
        k = key_named(token.substr(1, token.size() - 2));
    if (!k || k->event != 0 || key_token(*k) != token) return std::nullopt;
    return k;
}

bool is_key_token(std::string_view token) {
    return key_of_token(token).has_value();
}

} // namespace keys
