// What the page's events type: DOM key names through the shared key table, typed and pasted
// text in code page 865, clicks, and events that must type nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontends/browser/page_events.h"
#include "keys/key_table.h"

namespace frontends {
namespace {

TEST(PageKeys, DomKeyNamesGivePcKeystrokes) {
    using keys::extended_key;
    struct Case {
        const char* key;
        std::optional<pc::Key> typed; // nothing: nothing for the game
    } cases[] = {
        {"Enter", keys::enter_key},
        {"Backspace", keys::backspace_key},
        {"Escape", keys::escape_key},
        {"Tab", keys::tab_key},
        {"F1", keys::function_key(1)},
        {"F10", keys::function_key(10)},
        {"ArrowUp", extended_key(keys::scan::up)},
        {"ArrowLeft", extended_key(keys::scan::left)},
        {"PageDown", extended_key(keys::scan::pgdn)},
        {"Delete", extended_key(keys::scan::del)},
        {"a", pc::Key{'a', 0}},
        {" ", keys::space_key},
        {"ø", pc::Key{0x9B, 0}},
        {"Å", pc::Key{0x8F, 0}},
        // The browser's own keys, modifiers, dead keys, and what code page 865 lacks.
        {"F11", std::nullopt},
        {"F12", std::nullopt},
        {"Shift", std::nullopt},
        {"Dead", std::nullopt},
        {"Unidentified", std::nullopt},
        {"€", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = key_for_dom_key(c.key);
        if (!c.typed) {
            EXPECT_FALSE(key.has_value());
            continue;
        }
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->ascii, c.typed->ascii);
        EXPECT_EQ(key->scan, c.typed->scan);
    }
}

std::vector<int> codes(const PageEvent& e) {
    std::vector<int> out;
    for (const auto& k : e.keys)
        out.push_back(k.ascii ? k.ascii : 256 + k.scan);
    return out;
}

TEST(PageEvents, KeysTextAndPastes) {
    using K = PageEvent::Kind;
    struct Case {
        const char* event;
        K kind;
        bool repeat;
        std::vector<int> codes; // ASCII, or 256 + scan code for an extended key
    } cases[] = {
        {"kF5", K::key, false, {256 + keys::function_key(5).scan}},
        {"rBackspace", K::key, true, {keys::ascii::backspace}},
        {"k ", K::key, false, {' '}},
        {"kF12", K::none, false, {}},
        {"tBjørn", K::text, false, {'B', 'j', 0x9B, 'r', 'n'}},
        {"t\n", K::none, false, {}}, // a phone's line break comes as Enter, not as text
        {"p12\r\n34", K::paste, false, {'1', '2', keys::ascii::enter, '3', '4'}},
        {"p", K::none, false, {}},
        {"x", K::none, false, {}},
        {"", K::none, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        const PageEvent e = parse_page_event(c.event);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.repeat, c.repeat);
        EXPECT_EQ(codes(e), c.codes);
    }
}

TEST(PageEvents, ClicksNeedAPointAndADrawingSize) {
    const PageEvent e = parse_page_event("c10 20 800 600");
    ASSERT_EQ(e.kind, PageEvent::Kind::click);
    EXPECT_EQ(e.x_px, 10);
    EXPECT_EQ(e.y_px, 20);
    EXPECT_EQ(e.w_px, 800);
    EXPECT_EQ(e.h_px, 600);
    for (const char* bad : {"c10 20 800", "c10 20 0 600", "c10 20 800 600 1", "cx 1 2 3", "c"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse_page_event(bad).kind, PageEvent::Kind::none);
    }
}

} // namespace
} // namespace frontends
