# Thin front door: the real work is in CMake (host, page build, tests) and npm (page tooling).
BUILD   ?= build
JOBS    ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup build run test test-unit test-e2e test-host bench fuzz windows clean

all: build

setup:
	@tools/bootstrap

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@tools/run

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	@$(MAKE) --no-print-directory test-unit test-e2e test-host

test-unit:
	@node --test tests/unit/

test-e2e:
	@node --test --test-concurrency=1 tests/e2e/

test-host:
	@tests/host/run

bench: build
	@node bench/run.mjs

clean:
	rm -rf $(BUILD)
