# The README's commands. Each one installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
EXAMPLE ?=
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build test test-asan demo bench fuzz format format-check clean classes-doc

all: build

bootstrap:
	@bash scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The benchmarks are built too (not run), so that `make bench` never rots.
test: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included, every finding fatal, leak checks on; the one
# known leak inside the GL driver is named in tests/lsan.supp), in build-debug.
# A failed test runs once more: LeakSanitizer's own stop-the-world tracer now and
# then dies at a process's exit on a loaded machine ("Tracer caught signal 11",
# after the test has passed); a real finding fails both runs. The tests run
# with intercept_tls_get_addr=0 (ASAN_OPTIONS and LSAN_OPTIONS, CMakePresets.json):
# eglTerminate unloads Mesa's driver, whose dynamic thread-local blocks the
# sanitizer would otherwise still list and scan at exit, and this compiler's
# runtime misreads a dynamic TLS block that falls on one offset of a page;
# depending on where memory lands, either crashed the tracer on every run of a
# program.
test-asan: bootstrap
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)
	@ctest --preset debug -j $(JOBS) --timeout 900 --repeat until-pass:2

# Fails on C++ files that .clang-format would change; `make format` changes them.
format-check:
	@bash scripts/check-format

# The demo needs the player and the content tools only, not the test programs.
# make demo plays every example; make demo EXAMPLE=hello plays only hello.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target demo_programs
	@bash scripts/demo $(BUILD) $(EXAMPLE)

# docs/classes.md: the classes scene files can name, from the program itself.
classes-doc: configure
	@cmake --build $(BUILD) -j $(JOBS) --target vuruz_player
	@$(BUILD)/vuruz classes --markdown > docs/classes.md

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# Each fuzz target for FUZZ_SECONDS (built with clang in build-fuzz).
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/fuzz $(FUZZ_SECONDS)

format:
	@git ls-files -- '*.cpp' '*.h' | grep -E '^(src|app|tests|bench|tools|fuzz)/' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) out
