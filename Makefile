# Thin front door: the real work is in CMake (host, page build, tests) and npm (page tooling).
BUILD   ?= build
JOBS    ?= 2
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup build run test typecheck test-layers test-unit test-e2e test-host bench fuzz windows clean test-hardening test-asan test-windows dist test-dist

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
	@$(MAKE) --no-print-directory typecheck test-layers test-unit test-e2e test-host test-hardening test-windows test-dist

# The page's JSDoc types, checked by TypeScript without emitting anything.
typecheck:
	@npx tsc -p jsconfig.json

# The page's floors and no circles among its modules (.dependency-cruiser.cjs says why),
# and the host's floors: core, tools, the two shells (tools/check-host-layers says why).
test-layers:
	@npx depcruise page --config .dependency-cruiser.cjs --output-type err-long
	@tools/check-host-layers

test-unit:
	@node --test tests/unit/

test-e2e:
	@node --test --test-concurrency=1 tests/e2e/

test-host:
	@tests/host/run

# Hardening: the host unit tests once more under AddressSanitizer and UBSan (a
# second build folder, host tests only), then each fuzz target for a short while.
# `make fuzz FUZZ_SECONDS=3600` runs the fuzz targets for as long as asked (each).
ASAN_BUILD ?= build-asan
SANITIZE   := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 25

test-hardening: test-asan
	@fuzz/run $(FUZZ_TEST_SECONDS)

test-asan:
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=-O1 -g $(SANITIZE)" >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) --target host_tests
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(ASAN_BUILD)/tests/host/host_tests --gtest_brief=1

fuzz: setup
	@fuzz/run $(FUZZ_SECONDS)

bench: build
	@node bench/run.mjs

clean:
	rm -rf $(BUILD)

# agrolik.exe, cross-compiled with mingw-w64 into $(BUILD_WIN); it packs the same
# page as the Linux build, so that build runs first.
BUILD_WIN ?= build-win
windows: build
	@tools/fetch-brotli-src $(BUILD_WIN)/deps/brotli
	@cmake -S host/shell/win32 -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DAGROLIK_GENERATED=$(CURDIR)/$(BUILD)/host/generated -DAGROLIK_WWW=$(CURDIR)/$(BUILD)/www >/dev/null
	@cmake --build $(BUILD_WIN) -j$(JOBS)

test-windows: windows
	@BUILD_WIN=$(BUILD_WIN) AGROLIK_WWW=$(BUILD)/www tests/windows/run

# What a player installs: the Debian package and the Windows installer, made from
# the two builds above, in $(BUILD_DIST) (tools/make-dist says how).
BUILD_DIST ?= build-dist
dist: windows
	@BUILD=$(BUILD) BUILD_WIN=$(BUILD_WIN) tools/make-dist $(BUILD_DIST)

test-dist: dist
	@BUILD=$(BUILD) BUILD_WIN=$(BUILD_WIN) BUILD_DIST=$(BUILD_DIST) tests/dist/run
