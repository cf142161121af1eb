# Two commands for a newcomer: `make run` and `make test`. `make help` lists the others.
BUILD    ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
WIN_DIR  ?= build-win
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX   ?= /usr/local

# Debian packages, installed only when missing (the machines run as root).
TEST_PACKAGES    := cmake g++ libgtest-dev fairymax stockfish gnuchess phalanx sjeng hoichess \
                    xboard polyglot xvfb xauth pychess lintian
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev zip
FUZZ_PACKAGES    := clang
NAMING_PACKAGES  := clang-tidy

# $(call install_missing,PACKAGES)
install_missing = missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
  [ -z "$$missing" ] || { echo "installing:" $$missing; apt-get update -qq && \
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; }
# $(call configure_build,FOLDER,CMAKE ARGUMENTS[,TARGETS]): all targets when none are named.
configure_build = cmake -S . -B $(1) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(2) >/dev/null && \
  cmake --build $(1) -j $(JOBS) $(if $(3),--target $(3))
# $(call suite,FOLDER,CMAKE ARGUMENTS): configure, build and run the test suite there.
suite = $(call configure_build,$(1),$(2)) && cd $(1) && ctest --output-on-failure -j $(JOBS)

RELEASE := -DCMAKE_BUILD_TYPE=Release -DWERROR=ON
DEBUG   := -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON

# Tunables of the targets below (VARIABLE ?= default).
FUZZ_SECONDS    ?= 10
FUZZ_FORK       ?= 1
FUZZ_ONLY       ?=
FUZZ_KEEP_BYTES ?= 1000000
CHAOS_MINUTES   ?= 2
CHAOS_SEED      ?= 1
CHAOS_ENGINES   ?= Vornak.eng engines/fairymax.eng engines/gnuchess.eng engines/phalanx.eng \
                   engines/sjeng.eng engines/hoichess.eng
SOAK_GAMES      ?= 200
SOAK_TC         ?= 10+0.1
SOAK_OPPONENT   ?= fairymax
GAMES           ?= 10
GAMES_DEPTH     ?= 6
GAMES_LOG       ?= $(BUILD)/games-at-depth.log
BENCH_RUNS      ?= 9
BASE            ?=
WINE            ?= wine
export FUZZ_DIR FUZZ_SECONDS FUZZ_FORK FUZZ_ONLY FUZZ_KEEP_BYTES WINE

MATCH := $(BUILD)/tests/product/match

.PHONY: all help deps build run test naming sanitize tsan fuzz-build fuzz fuzz-keep chaos soak games games-at-depth bench transcripts \
        install package windows-deps windows windows-test windows-zip clean

all: build

help: ## this list
	@grep -E '^[a-z-]+:.*## ' $(firstword $(MAKEFILE_LIST)) | sed -E 's/:[^#]*## /\t/' | expand -t 16

deps: ## install the Debian packages the tests need, when missing
	@$(call install_missing,$(TEST_PACKAGES))

build: ## build the programs, tools and tests in build/; the programs land in build/run
	$(call configure_build,$(BUILD),$(RELEASE))

run: ## build only the two programs and start Vornak with Zelvik, speaking UCI here
	$(call configure_build,$(BUILD),$(RELEASE),Vornak Zelvik)
	cd $(BUILD)/run && ./Vornak

test: deps build ## build and pass every test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

naming: build ## the naming rule (.clang-tidy) over every compiled source, fuzz targets too
	@$(call install_missing,$(NAMING_PACKAGES))
	tests/naming.sh $(BUILD) $(JOBS) $(FUZZ_DIR)

sanitize: deps ## the suite under AddressSanitizer and UndefinedBehaviorSanitizer
	$(call suite,$(ASAN_DIR),$(DEBUG) -DSANITIZE=address)

tsan: deps ## the suite under ThreadSanitizer
	$(call suite,$(TSAN_DIR),$(DEBUG) -DSANITIZE=thread)

fuzz-build:
	@$(call install_missing,$(FUZZ_PACKAGES))
	CXX=clang++ $(call configure_build,$(FUZZ_DIR),-DCMAKE_BUILD_TYPE=Debug -DFUZZ=ON,$(shell tests/fuzz.sh names))

fuzz: fuzz-build ## each fuzz target (tests/fuzz_targets.txt) for FUZZ_SECONDS, or those in FUZZ_ONLY
	tests/fuzz.sh run

fuzz-keep: fuzz-build ## minimise the grown fuzz corpora into the seed folders
	tests/fuzz.sh keep

chaos: deps build ## the random GUIs against Zelvik and CHAOS_ENGINES, CHAOS_MINUTES each from CHAOS_SEED
	tests/product/chaos_all.sh $(BUILD) $(CHAOS_SEED) $(CHAOS_MINUTES) $(CHAOS_ENGINES)

soak: deps build ## SOAK_GAMES games at SOAK_TC against SOAK_OPPONENT behind Vornak
	tests/product/soak.sh $(BUILD) $(SOAK_GAMES) $(SOAK_TC) $(SOAK_OPPONENT)

games: deps build ## GAMES games against fairymax at fractional increments, and with Black to move
	$(MATCH) --games $(GAMES) --tc 10+0.6 $(BUILD)/run
	$(MATCH) --games $(GAMES) --tc 5+0.5 $(BUILD)/run
	$(MATCH) --games $(GAMES) --tc 5+0.5 --openings tests/product/openings/fen_black.txt $(BUILD)/run

games-at-depth: deps build ## GAMES games at GAMES_DEPTH, Zelvik direct; moves to GAMES_LOG, to diff builds
	$(MATCH) --direct --games $(GAMES) --depth $(GAMES_DEPTH) --openings tests/product/openings/moves.txt --log $(GAMES_LOG) $(BUILD)/run

bench: build ## perft, evaluation and search speed, and the adapter's overhead (BENCH_RUNS runs)
	bench/run.sh $(BUILD) $(BENCH_RUNS) $(JOBS)

transcripts: build ## the same UCI sessions through BASE (a run folder) and build/run, compared
	bench/transcripts.py $(BASE) $(BUILD)/run

install: build ## both programs into PREFIX/bin, their files into PREFIX/share (DESTDIR honoured)
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build ## a Debian package of what `make install` installs, under /usr (in build/package)
	cd $(BUILD) && cpack -G DEB

windows-deps:
	@$(call install_missing,$(WINDOWS_PACKAGES))

windows: windows-deps ## both programs cross-built with mingw-w64 into build-win/run
	$(call configure_build,$(WIN_DIR),-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(RELEASE),Vornak Zelvik)

windows-test: windows build ## the Windows build's unit tests and programs under Wine
	tests/windows/run.sh $(WIN_DIR) $(BUILD) $(JOBS)

windows-zip: windows ## the Windows programs and their files in build-win/Vornak-windows.zip
	rm -f $(WIN_DIR)/Vornak-windows.zip
	cd $(WIN_DIR)/run && zip -q -r ../Vornak-windows.zip Vornak.exe Zelvik.exe Vornak.eng Vornak.html \
	  rnd32.txt zelvik.ini book.txt engines

clean: ## remove every build folder
	rm -rf $(BUILD) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WIN_DIR)
