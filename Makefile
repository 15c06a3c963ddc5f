# vexo: the two commands a user needs are `make run` and `make test`.
BUILD      ?= build
BUILD_SAN  ?= build-san
BUILD_FUZZ ?= build-fuzz
BUILD_WEB  ?= build-web
FUZZ_SECONDS ?= 60
CMAKE_GEN  ?= -G Ninja
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# make install PREFIX=... DESTDIR=...: where the program goes, and a staging directory above it.
PREFIX     ?= /usr/local
DESTDIR    ?=
CONFIGURE   = cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup setup-test setup-examples setup-install setup-python python bench-python run test test-release test-san fuzz bench \
        examples install uninstall clean web setup-web test-web setup-test-web test-gdb
# The set-up must finish before anything builds; the builds themselves run in parallel inside.
.NOTPARALLEL:

# The program alone: no tests, no benchmarks, none of what they are built with.
all:
	@$(CONFIGURE) -DVEXO_TESTS=OFF -DVEXO_BENCH=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

setup:
	@./scripts/setup.sh

run: setup all
	./$(BUILD)/vexo $(ARGS)

test: setup-test test-release test-san

setup-test:
	@./scripts/setup.sh test

setup-examples:
	@./scripts/setup.sh examples

# The examples built from their sources (pasmo for the assembler ones, SDCC for the C one) into
# build/examples as Intel HEX.
examples: setup-examples
	@./scripts/build_examples.sh $(BUILD)/examples

# The Python module vexo into build/python (import it with PYTHONPATH=build/python).
python: setup-python
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) --target vexo_python -j $(JOBS)

setup-python:
	@./scripts/setup.sh python

# Frames per second through the module beside the program's own headless run.
bench-python: python
	@cmake --build $(BUILD) --target vexo -j $(JOBS)
	/usr/bin/python3 bench/python_bench.py $(BUILD)

test-release:
	@$(CONFIGURE) -DVEXO_TESTS=ON -DVEXO_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san:
	@cmake -S . -B $(BUILD_SAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_SANITIZE=ON \
	       -DVEXO_TESTS=ON -DVEXO_BENCH=ON >/dev/null
	@cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang and libFuzzer in their own build directory, each run for
# FUZZ_SECONDS seconds; fails when one of them crashes.
fuzz:
	@./scripts/setup.sh fuzz
	@cmake -S . -B $(BUILD_FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	       -DVEXO_FUZZ=ON -DVEXO_TESTS=OFF -DVEXO_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_FUZZ) --target vexo_fuzzers -j $(JOBS)
	./tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# Optional, not part of make test: upstream GDB for the Z80, built once from Debian's gdb source
# package into $(BUILD)/gdb-z80 (a few minutes), debugs a program in vexo with a scripted session.
test-gdb:
	@./scripts/setup.sh gdb
	@$(CONFIGURE) -DVEXO_TESTS=ON -DVEXO_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vexo
	@JOBS=$(JOBS) ./tests/gdb/run.sh $(BUILD)

bench: setup
	@$(CONFIGURE) -DVEXO_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/bench/vexo-bench-cpu

# The page: build-web/vexo.html with its .js and .wasm, and the examples beside it, built by
# Debian's emscripten (whose JavaScript optimiser finds its modules through NODE_PATH).
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: setup-web
	@$(WEB_ENV) emcmake cmake -S . -B $(BUILD_WEB) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build $(BUILD_WEB) -j $(JOBS)

setup-web:
	@./scripts/setup.sh web

# The page served on 127.0.0.1 and driven in headless Chromium through puppeteer-core.
test-web: setup-test-web web
	@./web/test/run.sh $(BUILD_WEB)

setup-test-web:
	@./scripts/setup.sh test-web

# The program, its manual page, desktop entry, metadata and icons, and its documentation with
# the sample configuration and the examples, below $(DESTDIR)$(PREFIX). CMake keeps the list of
# what went where as $(BUILD)/install_manifest.txt, which make uninstall reads.
install: setup-install
	@$(CONFIGURE) -DVEXO_TESTS=OFF -DVEXO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

setup-install:
	@./scripts/setup.sh install

# Removes what make install put in place (give the same DESTDIR).
uninstall:
	@DESTDIR=$(DESTDIR) ./scripts/uninstall.sh $(BUILD)/install_manifest.txt

# Removes what the builds made; the user's vexoconfig.txt and the files it names in build/ stay.
# The page's build also leaves the .js and .wasm beside the page, the examples it serves and
# the test's node modules.
clean:
	@rm -rf $(BUILD_WEB)/vexo.js $(BUILD_WEB)/vexo.wasm $(BUILD_WEB)/examples $(BUILD_WEB)/test-web
	@./scripts/clean.sh $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WEB)
