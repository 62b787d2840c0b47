# Set-up on a Debian machine: `make run` installs what building and running quindle needs,
# builds quindle and starts it; `make plomet` the same for plomet; `make test` installs the
# rest, builds everything and runs every test. Without make, `sh setup.sh TARGET` installs make
# first and then runs `make TARGET`.
# All targets share one build folder: each switches on the parts of the build it needs and
# none switches one off, so a later target reuses what an earlier one built. The build says
# nothing unless something fails or warns (the configure step writes BUILD/configure.log).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

# The Debian packages each target needs: one list per purpose, each starting from the list
# it builds on. setup.sh reads them too: keep each a NAME_PACKAGES := list of words, on lines
# continued with \, that may name other lists as $(NAME_PACKAGES).
# Building and running quindle: the compiler and the build tools; libunistring for the
# characters a message escapes.
run_PACKAGES := make cmake ninja-build g++ libunistring-dev
# plomet: SDL2 and the display systems' libraries, libpng; at run time the console font and
# libdecor's plugin that draws the window's title bar on Wayland.
plomet_PACKAGES := $(run_PACKAGES) pkg-config libsdl2-dev zlib1g-dev libpng-dev libx11-dev \
                   libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev \
                   console-setup-linux libdecor-0-plugin-1-cairo
# The Debian package of both programs (dpkg-shlibdeps finds its dependencies).
deb_PACKAGES := $(plomet_PACKAGES) dpkg-dev
# The tests and benchmarks: their libraries, the exact references of the fuzz targets (whose
# corpora every build replays), and the tools the tests drive the programs with; dbus-x11, as
# desktops have it, so that a D-Bus launcher that a run would leave behind is there to be seen,
# and a session bus of a test's own (dbus-daemon, dbus-send); Xephyr and xrandr for a screen
# whose size changes under the window.
test_PACKAGES := $(deb_PACKAGES) libgtest-dev libbenchmark-dev libgmp-dev libmpfr-dev \
                 libclang-rt-dev python3 locales man-db lintian tmux xvfb xauth xdotool \
                 libxtst-dev weston xwayland icewm openbox i3-wm xserver-xephyr x11-xserver-utils \
                 openssh-server openssh-client librsvg2-bin mount \
                 dbus-x11 dbus-daemon dbus-bin
# The fuzzers: clang with libFuzzer, and the exact references.
fuzz_PACKAGES := $(plomet_PACKAGES) clang libclang-rt-dev libgmp-dev libmpfr-dev
# The sweep of every float through the number format: GMP for the exact reference.
exhaustive_PACKAGES := $(run_PACKAGES) libgmp-dev
# The check of the set-up on a minimal Debian: a tool that makes one.
setup-check_PACKAGES := debootstrap

# The parts of the build each target switches on; a folder that `make run` configures first
# starts with all of them off.
parts_off := -DQUINDLE_PLOMET=OFF -DBUILD_TESTING=OFF -DQUINDLE_BENCHMARKS=OFF
parts_run :=
parts_plomet := -DQUINDLE_PLOMET=ON
parts_test := -DQUINDLE_PLOMET=ON -DBUILD_TESTING=ON -DQUINDLE_BENCHMARKS=ON

# A new build folder uses Ninja, which prints only what the compiler says; `--quiet` also
# keeps make quiet in a folder made with its generator.
CMAKE_GENERATOR ?= Ninja
export CMAKE_GENERATOR
MAKEFLAGS += --no-print-directory
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# cmake's configure step with its output in FOLDER/configure.log, shown if it fails:
# $(call configure_in,FOLDER,ARGUMENTS).
configure_in = mkdir -p $(1) && cmake $(2) > $(1)/configure.log || { cat $(1)/configure.log; exit 1; }
# The build folder configured with the parts of $(1).
configure = $(call configure_in,$(BUILD),-S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(parts_off)) \
            $(parts_$(1)) $(CMAKE_FLAGS))
# Builds the targets $(1) (all when none) in the build folder.
build_targets = cmake --build $(BUILD) -j $(JOBS) $(if $(1),--target $(1)) -- --quiet
# ctest with the arguments $(1), showing only the tests that did not pass and the summary.
run_tests = ctest $(1) --output-on-failure --no-label-summary -j $(JOBS) | \
        grep -Ev --line-buffered '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +\#[0-9]+: .* Passed +[0-9.]+ sec$$'

DEPS := run plomet deb test fuzz exhaustive setup-check
.PHONY: all build run plomet test sanitize fuzz exhaustive bench docs deb install uninstall \
        setup-check clean $(addprefix deps-,$(DEPS))

all: build

# Installs what is missing of a target's packages: `make deps-test` for the tests' list.
$(addprefix deps-,$(DEPS)): deps-%:
	@sh setup.sh --install $($*_PACKAGES)

build: deps-test
	@$(call configure,test)
	@$(call build_targets)

# A first run builds only the program it starts, not the tests and benchmarks.
run: deps-run
	@$(call configure,run)
	@$(call build_targets,quindle)
	@$(BUILD)/quindle/quindle

plomet: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets,plomet)
	@$(BUILD)/plomet/plomet

test: build
	@cd $(BUILD) && $(call run_tests,)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (the sanitize
# presets: `cmake --workflow --preset sanitize` does the same).
sanitize: deps-test
	@$(call configure_in,build-sanitize,--preset sanitize $(CMAKE_FLAGS))
	@cmake --build --preset sanitize -j $(JOBS) -- --quiet
	@$(call run_tests,--preset sanitize)

# The five libFuzzer targets side by side, each for FUZZ_SECONDS from its seed corpus; a
# finding fails (the fuzz presets). Prints how many inputs each ran.
fuzz: deps-fuzz
	@$(call configure_in,build-fuzz,--preset fuzz -DQUINDLE_FUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKE_FLAGS))
	@cmake --build --preset fuzz -j $(JOBS) -- --quiet
	@ctest --preset fuzz --no-label-summary
	@awk '/^[0-9]+\/[0-9]+ Testing: / { name = $$3 } /^Done [0-9]+ runs/ { print name ": " $$0 }' \
	  build-fuzz/Testing/Temporary/LastTest.log

# Every one of the 2^32 floats through the number format against the exact reference, on
# JOBS threads. Opt-in: not part of CI.
exhaustive: deps-exhaustive
	@$(call configure_in,build-exhaustive,--preset exhaustive $(CMAKE_FLAGS))
	@cmake --build --preset exhaustive -j $(JOBS) -- --quiet
	build-exhaustive/fuzz/number_format_sweep $(JOBS)

bench: deps-test
	@$(call configure,test)
	@$(call build_targets,bench_newton_2 bench_scene bench_surface_console window_timing plomet)
	$(BUILD)/bench/bench_newton_2 --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/bench_surface_console --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	bash bench/with_xvfb.sh 1600x1200 $(BUILD)/bench/bench_scene --benchmark_repetitions=10 \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/window_timing 5 $(BUILD)/plomet/plomet

# The README's picture: plomet's own finished scene for the point (1.3, 2.7), without a display,
# as a PNG and as an SVG.
docs: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets,plomet)
	sh docs/pictures.sh $(BUILD)/plomet/plomet docs

# The package holds what the build's `all` makes; the tests only when they are switched on.
deb: deps-deb
	@$(call configure,plomet)
	@$(call build_targets)
	@cd $(BUILD) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p' $(BUILD)/cpack.log

install: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets)
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what `make install PREFIX=...` put there (the same PREFIX).
uninstall: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets)
	@sh packaging/uninstall.sh $(BUILD) $(PREFIX)

# The README's two set-up commands on a minimal Debian bookworm made by debootstrap, as root
# in a chroot. Opt-in, not part of CI: it downloads a base system and every package.
setup-check: deps-setup-check
	bash testing/setup/setup_check.sh

clean:
	rm -rf $(BUILD)
