# make run   install what is missing, build, start wystane in the build folder,
#            where its sounds are (sound names are relative to the current folder)
# make test  install what is missing, build, run every test
# make asan  the same tests built with AddressSanitizer and UBSan
# make fuzz  the libFuzzer targets, each for FUZZ_SECONDS (clang)
# make bench the benchmarks (see the bench target)
# make windows       cross-build the Windows program: build-win32/ (i686) and
#                    build-win64/ (x86_64), MinGW-w64, runtimes linked in
# make windows-test  build both, then run the 64-bit tests under wine64

SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
# A test that fails is run again up to twice, so only a fault that repeats
# fails the run: the window tests under Xvfb depend on timing on a busy machine.
CTEST_FLAGS ?= --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:3

WIN32_BUILD ?= build-win32
WIN64_BUILD ?= build-win64
# Windows tests get a longer limit: wine starts each program afresh.
WINDOWS_CTEST_FLAGS ?= --output-on-failure -j $(JOBS) --timeout 600

.PHONY: all deps build run test asan fuzz bench clean windows windows-test

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./wystane $(ARGS)

test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DYAREL_SANITIZE=ON

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYAREL_FUZZ=ON

# Each target starts from the seed corpus (copied, so the tree is never
# written) and stops after FUZZ_SECONDS; a crash, a leak-free timeout of 10 s
# or an out-of-memory run fails it. A block larger than 256 MB is refused
# (malloc returns null): the 32-bit program could never hold a few such
# blocks, and a script that asks for one must fail cleanly, not fill the run.
fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_eval fuzz_preprocessor fuzz_tokenizer
	@set -e; for t in fuzz_tokenizer fuzz_preprocessor fuzz_eval; do \
	  work=$$(mktemp -d); cp tests/fuzz/corpus/* $$work/; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  ( cd $$work && ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=256 \
	    $(CURDIR)/$(FUZZ_BUILD)/tests/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	      -rss_limit_mb=4096 -max_len=2048 -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/ $$work ) 2>&1 | tail -n 25; \
	  status=$${PIPESTATUS[0]}; rm -rf $$work; [ "$$status" -eq 0 ] || exit 1; \
	done

# make bench   the script-level suite (time per script, growth per doubling),
#              then the routine benchmarks when Google Benchmark is installed;
#              BENCH_ARGS go to bench/run_scripts.sh (for example
#              BENCH_ARGS="--base OTHER/build/tests/yarel-run" pairs two builds),
#              then the screensaver itself under Xvfb at 1920x1080 for 25 s:
#              its time to the first frame and its CPU share
#              (SAVER_BENCH_ARGS go to bench/screensaver.py, e.g. --display :72)
bench: build
	@bash bench/run_scripts.sh --tool $(BUILD)/tests/yarel-run $(BENCH_ARGS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@python3 bench/screensaver.py --program $(BUILD)/wystane $(SAVER_BENCH_ARGS)

$(WIN32_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WIN32_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake

$(WIN64_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WIN64_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake

windows: deps $(WIN32_BUILD)/CMakeCache.txt $(WIN64_BUILD)/CMakeCache.txt
	cmake --build $(WIN64_BUILD) -j $(JOBS)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

# The first wine run makes the tree's prefix; it is made once before the
# tests start in parallel.
windows-test: windows
	$(WIN64_BUILD)/wine-run.sh cmd /c exit 0
	cd $(WIN64_BUILD) && ctest $(WINDOWS_CTEST_FLAGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN32_BUILD) $(WIN64_BUILD)
