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

# The Debian packages each target needs are listed in packages.txt, one list per purpose:
# `make deps-NAME` installs what is missing of the list NAME (through setup.sh, which reads it).

# The parts of the build each target switches on; a folder that `make run` configures first
# starts with all of them off.
parts_off := -DQUINDLE_PLOMET=OFF -DBUILD_TESTING=OFF -DQUINDLE_BENCHMARKS=OFF
parts_run :=
parts_plomet := -DQUINDLE_PLOMET=ON
parts_test := -DQUINDLE_PLOMET=ON -DBUILD_TESTING=ON -DQUINDLE_BENCHMARKS=ON

# The build folders are those of the presets in CMakePresets.json, which also choose Ninja (it
# prints only what the compiler says; `--quiet` keeps it quiet); BUILD, `build` unless given,
# is the default preset's folder.
MAKEFLAGS += --no-print-directory
SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -c

# cmake's configure step with its output in FOLDER/configure.log, shown if it fails:
# $(call configure_in,FOLDER,ARGUMENTS).
configure_in = mkdir -p $(1) && cmake $(2) > $(1)/configure.log || { cat $(1)/configure.log; exit 1; }
# The build folder configured by the default preset with the parts of $(1).
configure = $(call configure_in,$(BUILD),--preset default -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(parts_off)) \
            $(parts_$(1)) $(CMAKE_FLAGS))
# Builds the targets $(1) (all when none) in the build folder.
build_targets = cmake --build $(BUILD) -j $(JOBS) $(if $(1),--target $(1)) -- --quiet
# ctest with the arguments $(1), showing only the tests that did not pass and the summary.
run_tests = ctest $(1) --output-on-failure --no-label-summary -j $(JOBS) | \
        grep -Ev --line-buffered '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +\#[0-9]+: .* Passed +[0-9.]+ sec$$'

.PHONY: all run plomet test sanitize fuzz exhaustive bench docs deb install uninstall setup-check clean

# Both programs and their manual pages, with the tests and benchmarks where the build folder
# has them switched on already (by `make test`).
all: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets)

# Installs what is missing of a list of packages.txt: `make deps-test` for the tests' list.
deps-%:
	@sh setup.sh --install-list $*

# A first run builds only the program it starts, not the tests and benchmarks.
run: deps-run
	@$(call configure,run)
	@$(call build_targets,quindle)
	@$(BUILD)/quindle/quindle

plomet: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets,plomet)
	@$(BUILD)/plomet/plomet

test: deps-test
	@$(call configure,test)
	@$(call build_targets)
	@cd $(BUILD) && $(call run_tests,)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer (the sanitize
# presets: `cmake --workflow --preset sanitize` does the same).
sanitize: deps-test
	@$(call configure_in,build-sanitize,--preset sanitize $(CMAKE_FLAGS))
	@cmake --build --preset sanitize -j $(JOBS) -- --quiet
	@$(call run_tests,--preset sanitize)

# The six libFuzzer targets side by side, each for FUZZ_SECONDS from its seed corpus; a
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
	@$(call build_targets,bench_newton_2 bench_scene bench_surface_console bench_terminal bench_compose window_timing plomet)
	$(BUILD)/bench/bench_newton_2 --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/bench_surface_console --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	$(BUILD)/bench/bench_terminal --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/bench_compose --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
	bash bench/with_xvfb.sh 1600x1200 $(BUILD)/bench/bench_scene --benchmark_repetitions=10 \
	  --benchmark_report_aggregates_only=true
	$(BUILD)/bench/window_timing 5 $(BUILD)/plomet/plomet

# The README's pictures: plomet's own finished scene for the point (1.3, 2.7), without a display,
# as a PNG and as an SVG; and a screenshot of it in xterm with --terminal.
docs: deps-docs
	@$(call configure,plomet)
	@$(call build_targets,plomet)
	sh docs/pictures.sh $(BUILD)/plomet/plomet docs
	sh docs/terminal_picture.sh $(BUILD)/plomet/plomet docs/plomet-terminal.png

# The package holds what the build's `all` makes; the tests only when they are switched on.
deb: deps-deb
	@$(call configure,plomet)
	@$(call build_targets)
	@cd $(BUILD) && cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p' $(BUILD)/cpack.log

# The stripped programs, their manual pages, the copyright file and the changelog into PREFIX,
# noting the folders the install makes there.
install: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets)
	@sh packaging/install.sh $(BUILD) $(PREFIX)

# Removes what `make install PREFIX=...` put there (the same PREFIX), and the folders it made.
uninstall: deps-plomet
	@$(call configure,plomet)
	@$(call build_targets)
	@sh packaging/uninstall.sh $(BUILD) $(PREFIX)

# The README's two set-up commands on fresh minimal Debian bookworm roots made by debootstrap,
# as root, as a user with sudo and as one without, and the package installed and purged there
# (docs/setup.md). Opt-in, not part of CI: it downloads a base system and every package.
# SETUP_CHECK_FOLDER, when given, keeps the roots there.
setup-check: deps-setup-check
	bash testing/setup/setup_check.sh $(SETUP_CHECK_FOLDER)

clean:
	rm -rf $(BUILD)
