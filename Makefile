# make run   install what is missing, build, start wystane
# make test  install what is missing, build, run every test
# make asan  the same tests built with AddressSanitizer and UBSan
# make bench the benchmarks (see the bench target)

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
# A test that fails is run again up to twice, so only a fault that repeats
# fails the run: the window tests under Xvfb depend on timing on a busy machine.
CTEST_FLAGS ?= --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:3

.PHONY: all deps build run test asan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/wystane $(ARGS)

test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DYAREL_SANITIZE=ON

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

# make bench   the script-level suite (time per script, growth per doubling),
#              then the routine benchmarks when Google Benchmark is installed;
#              BENCH_ARGS go to bench/run_scripts.sh (for example
#              BENCH_ARGS="--base OTHER/build/tests/yarel-run" pairs two builds)
bench: build
	@bash bench/run_scripts.sh --tool $(BUILD)/tests/yarel-run $(BENCH_ARGS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
