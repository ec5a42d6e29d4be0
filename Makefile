# Entry points: `make run` builds and starts KORB16 on the simulated board;
# `make test` builds and runs every test; `make package` builds the Debian package. They
# install missing Debian packages first.
BUILD ?= build
SANBUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test test-sanitize package clean

all: build

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD)/korb16

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Debian package korb16_VERSION_ARCH.deb in $(BUILD)/ (CPack).
package: build
	cmake --build $(BUILD) -j $(JOBS) --target package

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer (no benchmarks).
test-sanitize: deps
	cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORB16_SANITIZE=ON -DKORB16_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANBUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp \
	ctest --test-dir $(SANBUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANBUILD)
