# `make run` and `make test` install what is missing, build, then run the program or every test.
BUILD_DIR ?= build/release
ASAN_DIR ?= build/asan
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps ui build build-asan run test test-cpp test-asan test-ui test-window clean

all: build

deps:
	@scripts/install-deps.sh
	@if [ -f ui/package-lock.json ] && { [ ! -f ui/node_modules/.package-lock.json ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; }; then \
	  cd ui && npm ci --no-audit --no-fund; fi

# The interface is built first: the back end embeds its files.
ui: deps
	@if [ -f ui/package.json ]; then cd ui && npm run --silent build; fi

build: ui
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Line tables (-g1) are all a sanitizer report needs to name file and line. Unoptimised: the
# sanitized tests run in seconds either way, and -O1 nearly doubled their build.
build-asan: ui
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O0 -g1" \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORVELIN_SANITIZE=ON -DQUORVELIN_TESTS_ONLY=ON >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/quorvelin $(ARGS)

test: test-cpp test-asan test-ui test-window

test-cpp: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

test-ui: build
	@if [ -f ui/package.json ]; then cd ui && npm test --silent; fi

# The program's own window, driven through WebKitWebDriver under a virtual display with a window
# manager (ui/window-tests).
test-window: build
	@if [ -f ui/package.json ]; then cd ui && npm run --silent test:window; fi

clean:
	rm -rf build
