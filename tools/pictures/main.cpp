// brakvik_picgen: writes the game's three pictures into the directory given as argument.
#include "board.h"
#include "font_picture.h"
#include "graph_picture.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        picgen::draw_board().write_file(dir + "/spillehi.raw");
        picgen::draw_font().write_file(dir + "/smlfntcp.raw");
        picgen::draw_graph().write_file(dir + "/graf.raw");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brakvik_picgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
