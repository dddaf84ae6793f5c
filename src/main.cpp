// brakvik: the command line, then one game.
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
    app::Options options;
    if (auto status = app::parse_options(argc, argv, options)) return *status;
    return app::run(options);
}
