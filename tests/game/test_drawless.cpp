// A machine that draws nothing: no pixel or palette stores, no time and no frames for the
// front end, while the screen's mode, the text screen and the game's lots go on as ever.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "brakvik.h"
#include "funks3_brett.h"
#include "funks4.h"
#include "machine_fixture.h"
#include "modex.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Counts what it is shown; its clock moves only when the machine waits.
class Watcher : public pc::Frontend {
  public:
    void present(pc::Machine&) override { ++presented; }
    void wait(pc::Machine&, int timeout_ms) override {
        if (timeout_ms < 0) throw pc::ProgramExit{3};
        now_ += static_cast<uint64_t>(timeout_ms);
    }
    uint64_t now_ms() override { return now_; }
    void stdout_text(const char*, std::size_t) override { ++printed; }

    int presented = 0;
    int printed = 0;

  private:
    uint64_t now_ = 0;
};

using Drawless = MachineTestOn<Watcher>;

// The four planes and the DAC, to tell whether anything drew.
std::vector<uint8_t> picture_and_palette(const pc::Vga& v) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 4; ++p)
        out.insert(out.end(), v.plane(p), v.plane(p) + pc::Vga::plane_size);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            out.push_back(v.dac(i, c));
    return out;
}

TEST_F(Drawless, EveryWayOfDrawingLeavesThePlanesAndTheDacAlone) {
    const uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::function<void()> stores[] = {
        [] { putpixel(10, 10, 7); },
        [] { putpixel13(10, 10, 7); },
        [] { gprint(0, 0, "BRAKVIK"); },
        [] { dos::pokeb(0xA000, 123, 9); },
        [] { dos::fmemset(0xA000, 0, 0x55, 1000); },
        [&row] { dos::fmemcpy(0xA000, 40, row, sizeof row); },
        [] { dos::outp(0x3C8, 4), dos::outp(0x3C9, 1), dos::outp(0x3C9, 2), dos::outp(0x3C9, 3); },
        [this] { m.vga.set_dac(200, 9, 9, 9); },
        [] { tegnterning(6, 6, 0); },
    };
    for (bool chained : {false, true}) {
        if (chained)
            dos::bios_setmode(0x13);
        else
            vgamode();
        m.set_drawless(true);
        for (std::size_t i = 0; i < std::size(stores); ++i) {
            SCOPED_TRACE(testing::Message() << (chained ? "mode 13h, " : "unchained, ") << i);
            const std::vector<uint8_t> before = picture_and_palette(m.vga);
            stores[i]();
            EXPECT_TRUE(picture_and_palette(m.vga) == before);
        }
        // Off again, the same stores draw.
        m.set_drawless(false);
        const std::vector<uint8_t> before = picture_and_palette(m.vga);
        for (const auto& store : stores)
            store();
        EXPECT_FALSE(picture_and_palette(m.vga) == before);
    }
}

TEST_F(Drawless, ModesTextAndCursorAreKept) {
    m.set_drawless(true);
    vgamode();
    EXPECT_EQ(m.vga.screen(), pc::Screen::unchained320x240);
    dos::bios_setmode(0x13);
    EXPECT_EQ(m.vga.screen(), pc::Screen::mode13h);
    dos::textmode(64);
    EXPECT_EQ(m.vga.screen(), pc::Screen::text80x50);
    dos::textattr(0x2E);
    dos::clrscr();
    dos::gotoxy(45, 2);
    dos::cprintf("%s", "EXCHANGE");
    dos::cprintf("%6ld", 42L);
    EXPECT_EQ(text_at(45, 2, 14), "EXCHANGE    42");
    EXPECT_EQ(attr_at(45, 2), 0x2E);
    EXPECT_EQ(dos::wherex(), 59);
    EXPECT_EQ(dos::wherey(), 2);
    dos::textmode(3);
    EXPECT_EQ(m.vga.screen(), pc::Screen::text80x25);
}

// A source typing 'c' three times, then no more.
class ThreeKeys : public pc::KeySource {
  public:
    bool look(pc::Machine&) override { return false; }
    std::optional<pc::Key> key_for(pc::Machine&, bool free) override {
        if (!free || left == 0) return std::nullopt;
        --left;
        pc::Key k{'c', 0};
        k.computer = true;
        return k;
    }
    bool holds_keyboard(const pc::Machine&) const override { return false; }
    int left = 3;
};

// (The computers' pauses and notes on such a machine: tests/players/test_paced_source.cpp.)
TEST_F(Drawless, NoTimePassesAndTheFrontEndIsShownNothing) {
    ThreeKeys source;
    m.set_key_source(&source);
    auto play = [this, &source] {
        source.left = 3;
        dos::delay(1000);
        dos::printf("Halvard\n");
        EXPECT_EQ(m.stdout_on_screen(), "Halvard\n"); // the screen's own copy is kept
        dos::clrscr();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dos::getch(), 'c');
        EXPECT_THROW(dos::getch(), pc::ProgramExit); // the front end is waited for
    };
    m.set_drawless(true);
    play();
    EXPECT_EQ(m.millis(), 0u);
    EXPECT_EQ(fe.presented, 0);
    EXPECT_EQ(fe.printed, 0);
    // Drawing again, the same calls take their time and show their frames.
    m.set_drawless(false);
    play();
    EXPECT_GE(m.millis(), 1000u);
    EXPECT_GT(fe.presented, 0);
    EXPECT_GT(fe.printed, 0);
    m.set_key_source(nullptr);
}

// A throw's dice and walk: the same lots drawn and the same squares reached, in no time.
TEST_F(Drawless, DiceAndWalkDrawTheSameLots) {
    set_up_game_records();
    AntSpillere = 2;
    struct Throw {
        int16_t t1, t2;
        uint8_t npos;
        int32_t cash;
    };
    auto throws = [this](bool drawless) {
        m.set_drawless(drawless);
        m.rng.seed(77);
        Spillere[0].GPos = Spillere[0].NPos = 30;
        Spillere[0].Cash = 1000;
        vgamode();
        std::vector<Throw> out;
        for (int i = 0; i < 30; ++i) {
            int16_t t1 = 0, t2 = 0;
            terning(0, t1, t2);
            flytt(0);
            Spillere[0].GPos = Spillere[0].NPos;
            out.push_back({t1, t2, Spillere[0].NPos, Spillere[0].Cash});
        }
        return out;
    };
    const std::vector<Throw> drawn = throws(false);
    const uint64_t drawn_ms = m.millis();
    const int drawn_frames = fe.presented;
    const std::vector<Throw> bare = throws(true);
    release_game_records();
    EXPECT_GT(drawn_ms, 0u);
    EXPECT_GT(drawn_frames, 0);
    EXPECT_EQ(m.millis(), drawn_ms);
    EXPECT_EQ(fe.presented, drawn_frames);
    ASSERT_EQ(bare.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bare[i].t1, drawn[i].t1);
        EXPECT_EQ(bare[i].t2, drawn[i].t2);
        EXPECT_EQ(bare[i].npos, drawn[i].npos);
        EXPECT_EQ(bare[i].cash, drawn[i].cash);
    }
}

} // namespace
