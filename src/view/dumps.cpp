// Screen text and state JSON, as the program writes them at exit.
#include "view/dumps.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string_view>
#include <vector>

#include "brakvik.h"
#include "pc/cp865.h"
#include "pc/machine.h"

namespace view {

namespace {

using Json = nlohmann::ordered_json;

// A text field (code page 865) as UTF-8, up to its terminator but never past its size.
std::string text(const char* s, std::size_t size) {
    std::size_t n = 0;
    // The bound is tested before the byte is read, so a field filled to its last byte, with no
    // terminator, ends at size.
    while (n < size && s[n] != '\0')
        ++n;
    // Raw code page bytes above 127 cannot go into the JSON as they are: dump() throws on a string
    // that is not valid UTF-8.
    return pc::cp865_to_utf8(std::string_view(s, n));
}

// The length comes from the array's type, so a pointer or a heap block does not fit here; those go
// through records() or a loop of their own.
template <typename T, std::size_t N> Json numbers(const T (&a)[N]) {
    Json j = Json::array();
    for (const T& v : a)
        j.push_back(v);
    return j;
}

// ordered_json keeps keys in the order they are inserted, so the order of this list is the order
// in the output.
Json player_json(const spiller& s) {
    return Json{{"Navn", text(s.Navn, sizeof s.Navn)},
                {"Cash", s.Cash},
                {"Gater", numbers(s.Gater)},
                {"HattNr", s.HattNr},
                {"NPos", s.NPos},
                {"GPos", s.GPos},
                {"SistTerning", s.SistTerning},
                {"F", s.F},
                {"FI", s.FI},
                {"R", s.R},
                {"G", s.G},
                {"B", s.B},
                {"EL", s.EL},
                {"Aksjer", numbers(s.Aksjer)},
                {"Laan", s.Laan},
                {"Resultat", s.Resultat}};
}

Json square_json(const gate& g) {
    return Json{{"Leie", g.Leie},     {"Leie1", g.Leie1}, {"Leie2", g.Leie2},
                {"Leie3", g.Leie3},   {"Leie4", g.Leie4}, {"Leie5", g.Leie5},
                {"Hutell", g.Hutell}, {"Pans", g.Pans},   {"R", g.R},
                {"G", g.G},           {"B", g.B},         {"Spiller", g.Spiller},
                {"Serie", g.Serie},   {"Hus", g.Hus},     {"Hotell", g.Hotell},
                {"Inn", g.Inn},       {"Ut", g.Ut}};
}

Json card_json(const kort& k) {
    Json lines = Json::array();
    // A null line becomes an empty string rather than being skipped, so each line keeps its index.
    // Through the pointer t the field's size is lost, hence the explicit limit of 45.
    for (const char* t : k.Tekst)
        lines.push_back(t ? text(t, 45) : std::string());
    return Json{{"Tekst", lines}, {"DC", k.DC}, {"NP", k.NP}, {"F", k.F},  {"FI", k.FI},
                {"DO", k.DO},     {"BT", k.BT}, {"AT", k.AT}, {"EL", k.EL}};
}

// Widening adds no rounding but shows the float's own: a price stored as 0.1f prints as
// 0.10000000149011612.
Json stock_json(const aksjer& a) {
    // Single-precision values go out as the doubles they are exactly.
    return Json{{"KPris", static_cast<double>(a.KPris)},
                {"SPris", static_cast<double>(a.SPris)},
                {"MPris", static_cast<double>(a.MPris)},
                {"Hoy", static_cast<double>(a.Hoy)},
                {"Lav", static_cast<double>(a.Lav)},
                {"Teller", a.Teller},
                {"DP", static_cast<double>(a.DP)},
                {"Navn", text(a.Navn, sizeof a.Navn)},
                {"Volum", a.Volum},
                {"Nr", a.Nr}};
}

// A block that is not allocated gives null, which a reader can tell from an array. The unique_ptr
// does not know its length, so n must not exceed the number of records allocated.
template <typename T, typename F>
Json records(const std::unique_ptr<T[]>& block, std::size_t n, F to_json) {
    if (!block) return nullptr;
    Json j = Json::array();
    for (std::size_t i = 0; i < n; ++i)
        j.push_back(to_json(block[i]));
    return j;
}

Json names(const navn (&a)[41]) {
    Json j = Json::array();
    for (const navn& n : a)
        j.push_back(text(n.Navn, 20));
    return j;
}

Json game_json() {
    Json g;
    g["AntSpillere"] = AntSpillere;
    g["SpillerNr"] = SpillerNr;
    g["NySpiller"] = NySpiller;
    g["RundeNr"] = RundeNr;
    g["OGrense"] = OGrense;
    g["NGrense"] = NGrense;
    g["SpillereMed"] = SpillereMed;
    g["StartSpiller"] = StartSpiller;
    g["Konk"] = numbers(Konk);
    g["NrType"] = numbers(NrType);
    g["GateNavn"] = names(GateNavn);
    // names() accepts exactly 41 entries; this loop follows whatever length Navn has.
    Json navn_holders = Json::array();
    for (const navn& n : Navn)
        navn_holders.push_back(text(n.Navn, 20));
    g["Navn"] = navn_holders;
    Json res = Json::array();
    // One inner array per row, so the result is indexed as Resultater is.
    for (const auto& row : Resultater)
        res.push_back(numbers(row));
    g["Resultater"] = res;
    g["Spillere"] = records(Spillere, 6, player_json);
    g["GateInfo"] = records(GateInfo, 41, square_json);
    Json stocks = Json::array();
    for (const aksjer& a : Aksjer)
        stocks.push_back(stock_json(a));
    g["Aksjer"] = stocks;
    g["LykkeKort"] = records(LykkeKort, 50, card_json);
    g["Hatter"] = numbers(Hatter);
    // The key is written in both cases, with null standing for a block that is not there.
    if (Caps) {
        Json caps = Json::array();
        for (int i = 0; i < 1624; ++i)
            caps.push_back(Caps[i]);
        g["Caps"] = caps;
    } else {
        g["Caps"] = nullptr;
    }
    g["T1"] = T1;
    g["T2"] = T2;
    g["GateNr"] = GateNr;
    g["Allerede"] = Allerede;
    g["Valg"] = Valg;
    g["UnderValg"] = UnderValg;
    return g;
}

std::vector<std::string> screen_rows(const pc::Vga& vga) {
    std::vector<std::string> rows;
    // With no rows outside text mode, screen_text() returns an empty string.
    if (!vga.is_text()) return rows;
    for (int r = 0; r < vga.text_rows(); ++r) {
        std::string line;
        // A line has one character per column but may have more bytes, since characters outside
        // ASCII take two or more in UTF-8.
        for (int c = 0; c < pc::Vga::text_cols; ++c)
            pc::append_utf8(line, pc::cp865_to_unicode(vga.cell(c, r).ch));
        rows.push_back(std::move(line));
    }
    return rows;
}

Json screen_json(const pc::Vga& vga) {
    Json s;
    s["mode"] = pc::screen_name(vga.screen());
    // "text" and "attrs" are present only in text modes; the mode, cursor and palette are written
    // in every mode.
    if (vga.is_text()) {
        s["text"] = screen_rows(vga);
        Json attrs = Json::array();
        static const char hex[] = "0123456789abcdef";
        for (int r = 0; r < vga.text_rows(); ++r) {
            std::string line;
            for (int c = 0; c < pc::Vga::text_cols; ++c) {
                const uint8_t a = vga.cell(c, r).attr;
                // Two hex digits per cell, high half first: 0x1E gives "1e", and column c (from 0)
                // stands at offsets 2c and 2c+1 of its line.
                line += hex[a >> 4];
                line += hex[a & 15];
            }
            attrs.push_back(line);
        }
        s["attrs"] = attrs;
    }
    // The machine counts from 0 and the output from 1, so the top left corner is [1, 1].
    s["cursor"] = {vga.cursor_col() + 1, vga.cursor_row() + 1};
    Json dac = Json::array();
    for (int i = 0; i < 256; ++i)
        dac.push_back({vga.dac(i, 0), vga.dac(i, 1), vga.dac(i, 2)});
    s["dac"] = dac;
    return s;
}

} // namespace

std::string screen_text(const pc::Machine& m) {
    std::string out;
    for (const std::string& row : screen_rows(m.vga))
        out += row + "\n";
    return out;
}

// The game half is read from globals and only the screen half from m, so both describe the moment
// of the call.
std::string state_json(const pc::Machine& m) {
    Json j;
    j["game"] = game_json();
    j["screen"] = screen_json(m.vga);
    return j.dump(1) + "\n";
}

} // namespace view
