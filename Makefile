# The two commands: `make run` (install, build, play) and `make test` (build and test, also
# under AddressSanitizer and UndefinedBehaviorSanitizer); `make install`, `make package`.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
RELEASE_BUILD := build-release
RELEASE_TEST_BUILD := build-release-test
CMAKE_FLAGS ?=
# These builds are the project's own, so warnings are errors; WERROR=OFF relaxes that.
WERROR ?= ON
PREFIX ?= /usr/local
# Debian keeps games' programs in PREFIX/games, on its users' PATH for /usr and /usr/local; a
# prefix of one's own (~/.local) keeps bin, which is on the PATH there. The package: games.
PROGRAMDIR ?= $(if $(filter /usr /usr/ /usr/local /usr/local/,$(PREFIX)),games,bin)
DESTDIR ?=
CONFIGURE = cmake -S . -DBRAKVIK_WERROR=$(WERROR) $(CMAKE_FLAGS)
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: run test build build-tests build-asan test-release release install package \
        deps deps-test bench clean soak fuzz web serve-web test-web test-web-load arena

deps:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps build test

# What a player needs. The tests stay off in a new build folder (their libraries are not
# installed for `make run`) and stay as they are in one that `make test` set up.
build: deps
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-tests: deps-test
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps-test
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRAKVIK_SANITIZE=ON \
	  -DBUILD_TESTING=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The picture files are generated into the build directory; the game reads them from there.
run: build
	cd $(BUILD) && ./brakvik $(ARGS)

test: build-tests build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The tests again in an optimised build without debug information, as a release is built.
test-release: deps-test
	$(CONFIGURE) -B $(RELEASE_TEST_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(RELEASE_TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(RELEASE_TEST_BUILD) --output-on-failure -j $(JOBS)

# Only the game, its pictures and what is installed with them.
release: deps
	$(CONFIGURE) -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DBRAKVIK_DATA_IN_BUILD_DIR=OFF -DBRAKVIK_INSTALL_PROGRAMDIR=$(PROGRAMDIR) >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

# make install PREFIX=$$HOME/.local; DESTDIR stages the files for a packager.
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_BUILD) --prefix "$(PREFIX)"

# build-release/brakvik_<version>_<arch>.deb; dpkg-shlibdeps (dpkg-dev) works out Depends.
package: PROGRAMDIR = games
package: release deps-test
	rm -f $(RELEASE_BUILD)/brakvik_*.deb
	cd $(RELEASE_BUILD) && cpack
	@ls $(RELEASE_BUILD)/brakvik_*.deb

# The Google Benchmark programs, then the rooms under load (room_load needs a server, which
# its script starts).
bench: build-tests
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && [ "$${b##*/}" != room_load ] \
	  && "$$b"; done; true
	bench/room-load.sh $(BUILD)

# The computer players' table: every level against the others and the baselines, 2 to 4
# players, ARENA_GAMES games a pairing over JOBS processes; ARENA_ARGS for the script's others.
ARENA_GAMES ?= 1000
ARENA_ARGS ?=
arena: deps-test
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target brakvik_arena
	bench/arena-table.py --build $(BUILD) --games $(ARENA_GAMES) -j $(JOBS) $(ARENA_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(RELEASE_TEST_BUILD) $(WEB_BUILD) $(WEB_SITE)

# The browser version: a static folder (build-web/) any web server can serve. Emscripten
# compiles the game; the fonts and pictures come from the native build's tools. Debian's
# emscripten finds Debian's node modules only through NODE_PATH.
WEB_BUILD := build-emscripten
WEB_SITE := build-web
WEB_PORT ?= 8000
web: build
	@scripts/install-deps web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DBRAKVIK_WERROR=$(WERROR) -DBRAKVIK_NATIVE_BUILD=$(CURDIR)/$(BUILD) \
	  -DBRAKVIK_WEB_DIR=$(CURDIR)/$(WEB_SITE) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web:
	@test -f $(WEB_SITE)/index.html || { echo "no $(WEB_SITE)/ yet: make web" >&2; exit 1; }
	@echo "Brakvik: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_SITE)

# The page in headless Chromium, its frames against the native program's (needs both builds).
test-web: web build-tests
	/usr/bin/python3 tests/web/web_test.py --site $(WEB_SITE) --native $(BUILD)/brakvik
	/usr/bin/python3 tests/web/phone_test.py --site $(WEB_SITE) --native $(BUILD)/brakvik
	/usr/bin/python3 tests/web/offline_test.py --site $(WEB_SITE) --native $(BUILD)/brakvik
	/usr/bin/python3 tests/web/rooms_test.py --site $(WEB_SITE) --build $(BUILD)

# The same tests RUNS times in a row beside a full CPU load (stress-ng on every core).
RUNS ?= 20
test-web-load: web build-tests
	tests/web/repeat-under-load.sh $(WEB_SITE) $(BUILD) $(RUNS)

# The monkey for a million throws in an optimised sanitizer build, split over the cores.
SOAK_BUILD := build-soak
SOAK_THROWS ?= 1000000
soak: deps-test
	$(CONFIGURE) -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKVIK_SANITIZE=ON >/dev/null
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target brakvik_monkey
	$(SANITIZER_ENV) tests/monkey/soak.sh $(SOAK_BUILD) $(SOAK_THROWS) $(JOBS)

# libFuzzer targets (clang) for the saved-game loader, the key-script parser, the rooms'
# message decoder and the room server's hub, all at once.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
fuzz: deps-test
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-keyscript $(FUZZ_BUILD)/corpus-message \
	  $(FUZZ_BUILD)/corpus-hub
	$(FUZZ_BUILD)/make_seeds $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/make_message_seeds $(FUZZ_BUILD)/corpus-message
	cp tests/scripts/*.keys tests/replays/*.keys $(FUZZ_BUILD)/corpus-keyscript/
	$(FUZZ_BUILD)/fuzz_loadespill -max_len=12000 -max_total_time=$(FUZZ_SECONDS) \
	  -print_final_stats=1 $(FUZZ_BUILD)/corpus >$(FUZZ_BUILD)/loadespill.log 2>&1 & l=$$!; \
	$(FUZZ_BUILD)/fuzz_keyscript -dict=fuzz/keyscript.dict -max_len=4096 \
	  -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_BUILD)/corpus-keyscript \
	  >$(FUZZ_BUILD)/keyscript.log 2>&1 & k=$$!; \
	$(FUZZ_BUILD)/fuzz_message -dict=fuzz/message.dict -max_len=4200 \
	  -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_BUILD)/corpus-message \
	  >$(FUZZ_BUILD)/message.log 2>&1 & m=$$!; \
	$(FUZZ_BUILD)/fuzz_hub -max_len=2000 -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  $(FUZZ_BUILD)/corpus-hub >$(FUZZ_BUILD)/hub.log 2>&1 & h=$$!; \
	fail=0; wait $$l || { tail -40 $(FUZZ_BUILD)/loadespill.log; fail=1; }; \
	wait $$k || { tail -40 $(FUZZ_BUILD)/keyscript.log; fail=1; }; \
	wait $$m || { tail -40 $(FUZZ_BUILD)/message.log; fail=1; }; \
	wait $$h || { tail -40 $(FUZZ_BUILD)/hub.log; fail=1; }; \
	grep -H "stat::number_of_executed_units" $(FUZZ_BUILD)/*.log; exit $$fail
