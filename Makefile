# The two commands: `make run` (install, build, play) and `make test` (build and test,
# also under AddressSanitizer and UndefinedBehaviorSanitizer).
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
CMAKE_FLAGS ?=

.PHONY: run test build build-asan deps bench clean soak fuzz

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRAKVIK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The picture files are generated into the build directory; the game reads them from there.
run: build
	cd $(BUILD) && ./brakvik $(ARGS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && [ -f "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# The monkey for a million throws in an optimised sanitizer build, split over the cores.
SOAK_BUILD := build-soak
SOAK_THROWS ?= 1000000
soak: deps
	cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKVIK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(SOAK_BUILD) -j $(JOBS) --target brakvik_monkey
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  tests/monkey/soak.sh $(SOAK_BUILD) $(SOAK_THROWS) $(JOBS)

# libFuzzer targets (clang) for the saved-game loader and the key-script parser, both at once.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 600
fuzz: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-keyscript
	$(FUZZ_BUILD)/make_seeds $(FUZZ_BUILD)/corpus
	cp tests/scripts/*.keys tests/replays/*.keys $(FUZZ_BUILD)/corpus-keyscript/
	$(FUZZ_BUILD)/fuzz_loadespill -max_len=12000 -max_total_time=$(FUZZ_SECONDS) \
	  -print_final_stats=1 $(FUZZ_BUILD)/corpus >$(FUZZ_BUILD)/loadespill.log 2>&1 & l=$$!; \
	$(FUZZ_BUILD)/fuzz_keyscript -dict=fuzz/keyscript.dict -max_len=4096 \
	  -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_BUILD)/corpus-keyscript \
	  >$(FUZZ_BUILD)/keyscript.log 2>&1 & k=$$!; \
	fail=0; wait $$l || { tail -40 $(FUZZ_BUILD)/loadespill.log; fail=1; }; \
	wait $$k || { tail -40 $(FUZZ_BUILD)/keyscript.log; fail=1; }; \
	grep -H "stat::number_of_executed_units" $(FUZZ_BUILD)/*.log; exit $$fail
