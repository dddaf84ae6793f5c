// A virtual PC for unit tests: headless, bound to the DOS calls, with helpers to type keys
// and read the text screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "headless/headless_frontend.h"
#include "pc/dos.h"
#include "pc/keyscript.h"
#include "pc/machine.h"

class MachineTest : public ::testing::Test {
  protected:
    MachineTest() : fe(false), m(fe) { dos::bind(&m); }
    ~MachineTest() override { dos::bind(nullptr); }

    // Keys in key notation, typed when the program waits for them.
    void type(const std::string& notation) {
        pc::KeyScript s;
        pc::KeyScriptError err;
        ASSERT_TRUE(pc::parse_key_script(notation, s, err)) << err.message;
        m.set_script(std::move(s.keys));
    }

    // Text of a screen row (1-based), 80 characters, CP437 bytes.
    std::string row(int y) const {
        std::string s;
        for (int x = 0; x < 80; ++x)
            s += static_cast<char>(m.vga.cell(x, y - 1).ch);
        return s;
    }
    // `len` characters from (x, y), 1-based.
    std::string text_at(int x, int y, int len) const { return row(y).substr(x - 1, len); }
    uint8_t attr_at(int x, int y) const { return m.vga.cell(x - 1, y - 1).attr; }

    frontends::HeadlessFrontend fe;
    pc::Machine m;
};
