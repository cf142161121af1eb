# Two commands for a newcomer: `make run` and `make test`.
BUILD     ?= build
ASAN_DIR  ?= build-asan
TSAN_DIR  ?= build-tsan
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all build run test deps sanitize tsan fuzz fuzz-build fuzz-keep bench soak games chaos install package clean \
        windows windows-zip windows-test windows-deps

all: build

# Packages the test suite needs; installed only when missing (machines run as root).
deps:
	@missing=""; \
	for p in cmake g++ libgtest-dev fairymax stockfish gnuchess phalanx sjeng hoichess \
	         xboard polyglot xvfb xauth pychess lintian; do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DWERROR=ON $(CMAKE_GEN) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/run && ./Vornak

# Both programs into $(PREFIX)/bin, their default files into $(PREFIX)/share
# (DESTDIR is honoured for staged installs).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (.deb in build/package/) of what `make install` installs, under /usr.
package: build
	cd $(BUILD) && cpack -G DEB

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON -DSANITIZE=address >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# The same suite under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON -DSANITIZE=thread >/dev/null
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS)

# libFuzzer (with ASan and UBSan) on every reader and handler that takes outside text:
# FUZZ_SECONDS per target with an input size suited to it and, for protocol text, a
# dictionary of its words. Each target runs from its corpus in $(FUZZ_DIR)/corpus, which keeps
# what earlier runs found, and from its seed folder in the repository; crash files land in
# $(FUZZ_DIR). FUZZ_FORK=2 runs two processes per target; FUZZ_ONLY names the targets to run
# (or to keep).
# fuzz-keep minimises each grown corpus into its seed folder (only inputs that
# add coverage are added), so the next clean checkout starts from there. A seed folder stays
# under FUZZ_KEEP_BYTES: past it the largest new inputs are dropped (a keys file that loads
# is 6 to 33 KB, and hundreds of them add features through the search, not the reader).
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_FORK    ?= 1
FUZZ_ONLY    ?=
FUZZ_KEEP_BYTES ?= 1000000
# program : seed folder : -max_len : dictionary ("-" for none), all under tests/
FUZZ_TARGETS := \
  adapter/fuzz/fuzz_engine_output:adapter/fuzz/seeds/output:4096:adapter/fuzz/dictionaries/output.dict \
  adapter/fuzz/fuzz_feature_line:adapter/fuzz/seeds/features:1024:adapter/fuzz/dictionaries/features.dict \
  adapter/fuzz/fuzz_board_text:adapter/fuzz/seeds/board:512:- \
  adapter/fuzz/fuzz_definition_file:adapter/fuzz/seeds/definition:4096:adapter/fuzz/dictionaries/definition.dict \
  adapter/fuzz/fuzz_set_option:adapter/fuzz/seeds/option:2048:adapter/fuzz/dictionaries/uci.dict \
  adapter/fuzz/fuzz_presetup_file:adapter/fuzz/seeds/presetup:1024:engine/fuzz/dictionaries/xboard.dict \
  adapter/fuzz/fuzz_uci_dispatcher:adapter/fuzz/seeds/uci:2048:adapter/fuzz/dictionaries/uci.dict \
  engine/fuzz/fuzz_position_text:engine/fuzz/seeds/position:256:- \
  engine/fuzz/fuzz_settings_file:engine/fuzz/seeds/settings:512:engine/fuzz/dictionaries/settings.dict \
  engine/fuzz/fuzz_keys_file:engine/fuzz/seeds/keys:40000:- \
  engine/fuzz/fuzz_book_file:engine/fuzz/seeds/book:2048:- \
  engine/fuzz/fuzz_command_loop:engine/fuzz/seeds/commands:1024:engine/fuzz/dictionaries/xboard.dict
# Sets program, name, seeds, len and flags for target $$t.
FUZZ_UNPACK = program=$${t%%:*}; rest=$${t\#*:}; seeds=tests/$${rest%%:*}; rest=$${rest\#*:}; \
  len=$${rest%%:*}; dict=$${rest\#*:}; name=$$(basename $$program); out=$(CURDIR)/$(FUZZ_DIR); \
  flags="-max_len=$$len"; [ "$$dict" = - ] || flags="$$flags -dict=$(CURDIR)/tests/$$dict"
fuzz-build:
	@command -v clang++ >/dev/null || (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang)
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DFUZZ=ON >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),$(notdir $(firstword $(subst :, ,$(t)))))
fuzz: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do $(FUZZ_UNPACK); \
	  [ -z "$(FUZZ_ONLY)" ] || case " $(FUZZ_ONLY) " in *" $$name "*) ;; *) continue;; esac; \
	  mkdir -p $$out/corpus/$$name; \
	  echo "== $$name: $(FUZZ_SECONDS) s, inputs up to $$len bytes"; \
	  $$out/tests/$$program $$flags -max_total_time=$(FUZZ_SECONDS) -timeout=30 \
	    $(if $(filter-out 1,$(FUZZ_FORK)),-fork=$(FUZZ_FORK)) -artifact_prefix=$$out/ $$out/corpus/$$name $$seeds >$$out/$$name.log 2>&1 \
	    || { tail -40 $$out/$$name.log; exit 1; }; \
	  grep -E "^#[0-9]+" $$out/$$name.log | tail -1; \
	done
fuzz-keep: fuzz-build
	@set -e; for t in $(FUZZ_TARGETS); do $(FUZZ_UNPACK); \
	  [ -z "$(FUZZ_ONLY)" ] || case " $(FUZZ_ONLY) " in *" $$name "*) ;; *) continue;; esac; \
	  [ -d $$out/corpus/$$name ] || continue; \
	  ls $$seeds >$$out/$$name.seeds; before=$$(wc -l <$$out/$$name.seeds); \
	  $$out/tests/$$program $$flags -merge=1 -timeout=30 $(CURDIR)/$$seeds $$out/corpus/$$name \
	    >$$out/$$name.merge.log 2>&1 || { tail -20 $$out/$$name.merge.log; exit 1; }; \
	  for f in $$(cd $$seeds && ls -S | grep -vxFf $$out/$$name.seeds); do \
	    [ $$(du -sb $$seeds | cut -f1) -le $(FUZZ_KEEP_BYTES) ] && break; rm $$seeds/$$f; \
	  done; \
	  echo "$$name: $$before seeds, now $$(ls $$seeds | wc -l) ($$(du -sb $$seeds | cut -f1) bytes)"; \
	done

# A random UCI GUI against Vornak with each definition file (Vornak.eng starts Zelvik), then a
# random xboard GUI against Zelvik itself, for CHAOS_MINUTES each from CHAOS_SEED: every rule of
# the protocol checked on every line; a failing session is kept as a script, with its shrunk
# version, in $(BUILD)/chaos/ENGINE/ (Zelvik-xboard for the xboard GUI).
CHAOS_MINUTES ?= 2
CHAOS_SEED    ?= 1
CHAOS_ENGINES ?= Vornak.eng engines/fairymax.eng engines/gnuchess.eng engines/phalanx.eng \
                 engines/sjeng.eng engines/hoichess.eng
chaos: deps build
	@status=0; for e in $(CHAOS_ENGINES); do \
	  echo "== $$e"; \
	  $(BUILD)/tests/product/chaos_uci --seed $(CHAOS_SEED) --minutes $(CHAOS_MINUTES) --definition $$e \
	    --out $(CURDIR)/$(BUILD)/chaos/$$(basename $$e .eng) $(BUILD)/run || status=1; \
	done; \
	echo "== Zelvik (xboard)"; \
	$(BUILD)/tests/product/chaos_xboard --seed $(CHAOS_SEED) --minutes $(CHAOS_MINUTES) \
	  --out $(CURDIR)/$(BUILD)/chaos/Zelvik-xboard $(BUILD)/run || status=1; \
	exit $$status

clean:
	rm -rf $(BUILD) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WIN_DIR)

# Windows: both programs cross-built with mingw-w64 into $(WIN_DIR)/run (Vornak.exe,
# Zelvik.exe and their files), packed by windows-zip, tested under Wine by windows-test.
WIN_DIR ?= build-win
windows-deps:
	@missing=""; \
	for p in g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev zip; do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

windows: windows-deps
	cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	      -DWERROR=ON >/dev/null
	cmake --build $(WIN_DIR) -j $(JOBS) --target Vornak Zelvik

# The cross-built unit tests as .exe files, then the programs driven from Linux over pipes
# (build/tests/wine_tests), all under Wine in a prefix of its own, with no display.
WINE         ?= wine
WINE_ENV      = WINEPREFIX=$(CURDIR)/$(WIN_DIR)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
windows-test: windows build
	cmake --build $(WIN_DIR) -j $(JOBS) --target engine_unit_tests adapter_unit_tests dying_engine
	cmake --build $(BUILD) -j $(JOBS) --target wine_tests
	@test -d $(WIN_DIR)/wineprefix || $(WINE_ENV) $(WINE) wineboot -i >/dev/null 2>&1
	@echo "Unit tests left out of the Windows build, with the reason: tests/windows/CMakeLists.txt"
	$(WINE_ENV) $(WINE) $(WIN_DIR)/tests/windows/engine_unit_tests.exe --gtest_brief=1
	$(WINE_ENV) $(WINE) $(WIN_DIR)/tests/windows/adapter_unit_tests.exe --gtest_brief=1
	$(WINE_ENV) WINE="$$(command -v $(WINE))" WINE_BUILD=$(CURDIR)/$(WIN_DIR) $(BUILD)/tests/wine_tests

windows-zip: windows
	rm -f $(WIN_DIR)/Vornak-windows.zip
	cd $(WIN_DIR)/run && zip -q -r ../Vornak-windows.zip Vornak.exe Zelvik.exe Vornak.eng Vornak.html \
	  rnd32.txt zelvik.ini book.txt engines
	@echo "$(WIN_DIR)/Vornak-windows.zip"

# Benchmarks, run by hand: perft, evaluation and search speed, and the adapter's overhead
# (BENCH_RUNS runs of each timed search, through Vornak and on Zelvik directly).
BENCH_RUNS ?= 9
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target adapter_bench
	bench/perft_bench.sh $(BUILD)
	$(BUILD)/engine/eval_bench
	$(BUILD)/run/Zelvik bench
	$(BUILD)/bench/adapter_bench $(BUILD)/run $(BENCH_RUNS)

# A long series of games, by hand: the product against an engine behind Vornak (SOAK_OPPONENT,
# the name of a definition file in engines/), colours alternating, half of the games from
# move-list openings and half from positions with Black to move; prints each game, the
# failures (all must be 0) and the score.
SOAK_GAMES    ?= 200
SOAK_TC       ?= 10+0.1
SOAK_OPPONENT ?= fairymax
OPENINGS      := tests/product/openings
soak: deps build
	cmake --build $(BUILD) -j $(JOBS) --target match
	@test -f $(BUILD)/run/engines/$(SOAK_OPPONENT).eng || { echo "no engines/$(SOAK_OPPONENT).eng"; exit 2; }
	@status=0; \
	for series in "$$(( ($(SOAK_GAMES) + 1) / 2 )) moves.txt" "$$(( $(SOAK_GAMES) / 2 )) fen_black.txt"; do \
	  set -- $$series; [ "$$1" -gt 0 ] || continue; \
	  echo "$(BUILD)/tests/product/match --games $$1 --tc $(SOAK_TC) --openings $(OPENINGS)/$$2 ..."; \
	  $(BUILD)/tests/product/match --games $$1 --tc $(SOAK_TC) --openings $(OPENINGS)/$$2 \
	    $(BUILD)/run $(BUILD)/run/engines/$(SOAK_OPPONENT).eng || status=1; \
	done; \
	exit $$status

# By hand: the product against fairymax at fractional increments, and from
# openings with Black to move (each played with both colours).
GAMES ?= 10
games: deps build
	cmake --build $(BUILD) -j $(JOBS) --target match
	$(BUILD)/tests/product/match --games $(GAMES) --tc 10+0.6 $(BUILD)/run
	$(BUILD)/tests/product/match --games $(GAMES) --tc 5+0.5 $(BUILD)/run
	$(BUILD)/tests/product/match --games $(GAMES) --tc 5+0.5 --openings tests/product/openings/fen_black.txt $(BUILD)/run
