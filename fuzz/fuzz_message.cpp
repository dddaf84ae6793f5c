// libFuzzer target for the rooms' message decoder: any bytes either decode or are refused
// with a reason; an accepted frame is the one frame of its message (encoding it again gives
// the same bytes), and the keys it carries read as one key each in the notation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "keys/key_token.h"
#include "keys/keyscript.h"
#include "net/message.h"

namespace {

void stopp(const char* hva, std::span<const uint8_t> bytes) {
    std::fprintf(stderr, "fuzz_message: %s\n--- input ---\n", hva);
    for (uint8_t b : bytes)
        std::fprintf(stderr, "%02X ", b);
    std::fprintf(stderr, "\n");
    std::abort();
}

// A token the wire took is read back by the notation's parser as one key, written the same,
// and the wire's own reader gives that key.
void check_key(const std::string& token, std::span<const uint8_t> bytes) {
    keys::KeyScript s;
    keys::KeyScriptError err;
    if (!keys::parse_key_script(token, s, err) || s.keys.size() != 1 ||
        keys::key_token(s.keys[0]) != token)
        stopp("a key token the notation does not write", bytes);
    const std::optional<pc::Key> k = keys::key_of_token(token);
    if (!k || k->ascii != s.keys[0].ascii || k->scan != s.keys[0].scan || k->event != 0)
        stopp("the wire's reader and the parser disagree", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const net::Decoded d = net::decode(bytes);
    if (!d.message) {
        const char* why = net::describe(d.refusal);
        if (why == nullptr || why[0] == '\0') stopp("a refusal without a reason", bytes);
        return 0;
    }
    const net::Message& m = *d.message;
    if (!net::from_client(m) && !net::from_server(m)) stopp("a message from nobody", bytes);
    const std::vector<uint8_t> again = net::encode(m);
    if (again.empty()) stopp("an accepted message does not encode", bytes);
    if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
        stopp("an accepted frame encodes to other bytes", bytes);
    const net::Decoded back = net::decode(again);
    if (!back.message || !(*back.message == m)) stopp("the message changed on the way back", bytes);
    if (const auto* k = std::get_if<net::KeyPress>(&m)) check_key(k->key, bytes);
    if (const auto* k = std::get_if<net::LogKey>(&m)) check_key(k->key, bytes);
    return 0;
}
