# Set-up on a Debian machine: `make run` installs what is missing, builds quindle and starts it;
# `make plomet` the same for plomet; `make test` does the same set-up, builds everything and runs
# every test. All of them share one build folder, so a later target reuses what an earlier one
# built.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PACKAGES := cmake make g++ pkg-config libunistring-dev libgtest-dev libbenchmark-dev python3 tmux dpkg-dev man-db \
            lintian libsdl2-dev zlib1g-dev libpng-dev libx11-dev libxtst-dev libwayland-dev \
            wayland-protocols libxkbcommon-dev libdecor-0-dev \
            console-setup-linux xvfb xdotool locales weston libdecor-0-plugin-1-cairo librsvg2-bin \
            mount openssh-server openssh-client xauth icewm openbox
FUZZ_PACKAGES := clang libclang-rt-dev libgmp-dev libmpfr-dev
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := coordinate reader number_format font raster
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run plomet test sanitize fuzz exhaustive bench docs install deb clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES) $(EXTRA_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A first run builds only the program it starts, not the tests and benchmarks.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quindle
	$(BUILD)/quindle/quindle

plomet: configure
	cmake --build $(BUILD) -j $(JOBS) --target plomet
	$(BUILD)/plomet/plomet

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake --preset sanitize $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS, from the seed corpus; a finding fails.
fuzz:
	$(MAKE) deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	cmake --preset fuzz $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@for t in $(FUZZ_TARGETS); do \
	  corpus=$$(mktemp -d); \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/$${t}- $$corpus fuzz/corpus/$$t > build-fuzz/$$t.log 2>&1; \
	  status=$$?; rm -rf $$corpus; \
	  grep -E '^(Done|stat::number_of_executed_units)' build-fuzz/$$t.log; \
	  if [ $$status -ne 0 ]; then tail -40 build-fuzz/$$t.log; exit 1; fi; \
	done

# Every one of the 2^32 floats through the number format against the exact reference, on
# JOBS threads. Opt-in: not part of CI.
exhaustive:
	$(MAKE) deps EXTRA_PACKAGES="libgmp-dev"
	cmake --preset exhaustive $(CMAKE_FLAGS)
	cmake --build build-exhaustive -j $(JOBS) --target number_format_sweep
	build-exhaustive/fuzz/number_format_sweep $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_newton_2 bench_scene bench_text_screen window_timing plomet
	$(BUILD)/bench/bench_newton_2 --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true
	bash bench/with_xvfb.sh 1600x1200 $(BUILD)/bench/bench_scene --benchmark_repetitions=10 \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/window_timing 5 $(BUILD)/plomet/plomet

# The README's picture: plomet's own finished scene for the point (1.3, 2.7), without a display,
# as a PNG and as an SVG.
docs: configure
	cmake --build $(BUILD) -j $(JOBS) --target plomet
	printf '1.3 2.7\n1234567' | SDL_VIDEODRIVER=dummy $(BUILD)/plomet/plomet --png docs/plomet.png \
	  --svg docs/plomet.svg > /dev/null

deb: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local) --strip

clean:
	rm -rf $(BUILD)
