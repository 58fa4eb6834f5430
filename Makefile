# Entry points: `make` builds the programs (the stub qglaunch, qgpack), the Java classes and
# the samples; `make demo` packs the sample product and runs it. `make test` builds and runs
# every test, `make test-asan` runs them again under AddressSanitizer and
# UndefinedBehaviorSanitizer, `make bench` runs the benchmarks. `make stubs` adds the stubs
# for the other architectures (CROSS_ARCHS) and `make test-cross` runs their tests under
# qemu-user. `make install` installs what has been built (PREFIX, DESTDIR), `make package`
# builds a .deb with every stub. `make fuzz` builds the libFuzzer targets with clang,
# `make fuzz-run` runs each from its seeds (FUZZ_LIMIT: "30s", or a number of inputs).
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
CROSS_DIR ?= build-cross
FUZZ_DIR ?= build-fuzz
FUZZ_LIMIT ?= 30s
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CROSS_ARCHS ?= aarch64 armhf i386 ppc64el s390x riscv64

.PHONY: all build build-tests test test-asan stubs $(addprefix stub-,$(CROSS_ARCHS)) test-cross \
	install package test-install fuzz fuzz-run bench demo deps deps-cross deps-package deps-fuzz format clean

all: build

deps:
	@sh tools/ensure-deps.sh

deps-cross:
	@sh tools/ensure-deps.sh cross

deps-package:
	@sh tools/ensure-deps.sh package

deps-fuzz:
	@sh tools/ensure-deps.sh fuzz

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-tests: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target all_tests

# The tests of the cross stubs need the cross builds: test-cross runs them.
test: build-tests
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE cross

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQG_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS) --target all all_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -LE cross

# One cross build per architecture, run side by side and sharing JOBS: each makes the stub
# alone, with the message tables from the native build's generator. The stub lands next
# to qgpack, where `qgpack create --arch NAME` finds it.
stubs: build deps-cross
	+@$(MAKE) --no-print-directory -j $(JOBS) $(addprefix stub-,$(CROSS_ARCHS))

$(addprefix stub-,$(CROSS_ARCHS)): stub-%:
	cmake -S . -B $(CROSS_DIR)/$* -DCMAKE_BUILD_TYPE=Release -DQG_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/CrossToolchain.cmake -DQG_STUB_ARCHITECTURE=$* \
	  -DQG_HOST_MESSAGETABLES=$(abspath $(BUILD_DIR))/bin/qgmessagetables > /dev/null
	+cmake --build $(CROSS_DIR)/$* --target qglaunch
	cp $(CROSS_DIR)/$*/bin/qglaunch-$* $(BUILD_DIR)/bin/.qglaunch-$*.tmp
	mv -f $(BUILD_DIR)/bin/.qglaunch-$*.tmp $(BUILD_DIR)/bin/qglaunch-$*

test-cross: stubs build-tests
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -L cross

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: stubs deps-package
	cd $(BUILD_DIR) && cpack -G DEB

# Installs with DESTDIR and from the .deb into throwaway roots and packs with what they hold.
test-install: package
	sh tools/check-install.sh $(BUILD_DIR)

fuzz: deps deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQG_FUZZ=ON \
	  -DQG_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz-run: fuzz
	sh tools/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_LIMIT)

demo: build
	sh samples/hello/pack.sh $(BUILD_DIR) $(BUILD_DIR)/demo/setup.bin > /dev/null
	$(BUILD_DIR)/demo/setup.bin
	sh samples/cli/pack.sh $(BUILD_DIR) $(BUILD_DIR)/demo/linecount > /dev/null
	$(BUILD_DIR)/demo/linecount README.md Makefile; echo "linecount exited with $$?"

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target all_benchmarks
	sh benchmarks/run.sh $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(CROSS_DIR) $(FUZZ_DIR)
