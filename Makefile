# Two commands for a newcomer: `make run` and `make test`.
BUILD     ?= build
ASAN_DIR  ?= build-asan
TSAN_DIR  ?= build-tsan
JOBS      ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN := -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all build run test deps sanitize tsan fuzz bench soak install clean

all: build

# Packages the test suite needs; installed only when missing (machines run as root).
deps:
	@missing=""; \
	for p in cmake g++ libgtest-dev fairymax stockfish gnuchess phalanx; do \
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

# A few seconds of libFuzzer (with ASan/UBSan) on the engine-output translator,
# the board's text readers and the engine's command loop. FUZZ_SECONDS sets the
# time per target.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 10
fuzz:
	@command -v clang++ >/dev/null || (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang)
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DFUZZ=ON >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_engine_output fuzz_board_text fuzz_command_loop
	mkdir -p $(FUZZ_DIR)/corpus-output $(FUZZ_DIR)/corpus-board $(FUZZ_DIR)/corpus-commands
	cp tests/adapter/fuzz/seeds/output/* $(FUZZ_DIR)/corpus-output/
	cp tests/adapter/fuzz/seeds/board/* $(FUZZ_DIR)/corpus-board/
	cp tests/engine/fuzz/seeds/commands/* $(FUZZ_DIR)/corpus-commands/
	cd $(FUZZ_DIR) && ./tests/adapter/fuzz/fuzz_engine_output -max_total_time=$(FUZZ_SECONDS) -max_len=4096 corpus-output
	cd $(FUZZ_DIR) && ./tests/adapter/fuzz/fuzz_board_text -max_total_time=$(FUZZ_SECONDS) -max_len=512 corpus-board
	cd $(FUZZ_DIR) && ./tests/engine/fuzz/fuzz_command_loop -max_total_time=$(FUZZ_SECONDS) -max_len=4096 corpus-commands

clean:
	rm -rf $(BUILD) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)

# Benchmarks, run by hand: perft, evaluation and search speed, and the adapter's overhead
# (BENCH_RUNS runs of each timed search, through Vornak and on Zelvik directly).
BENCH_RUNS ?= 9
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target adapter_bench
	bench/perft_bench.sh $(BUILD)
	$(BUILD)/engine/eval_bench
	$(BUILD)/run/Zelvik bench
	$(BUILD)/bench/adapter_bench $(BUILD)/run $(BENCH_RUNS)

# A long series of games, by hand: the product against fairymax behind Vornak,
# colours alternating; prints each game, the failures (all must be 0) and the score.
SOAK_GAMES ?= 200
SOAK_TC    ?= 10+0.1
soak: deps build
	cmake --build $(BUILD) -j $(JOBS) --target match
	$(BUILD)/tests/product/match --games $(SOAK_GAMES) --tc $(SOAK_TC) $(BUILD)/run
