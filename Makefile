# make run: set up what is missing, build the station alone, start it on examples/.
# make test: the test set-up, the format, include, clang-tidy and signal-handler
#   checks, a sanitizer build with warnings as errors, every test, the tests that
#   start threads (label "threads") once more under ThreadSanitizer, and the
#   planted faults that each of these gates must catch (scripts/check-gates).
# make bench: an optimised build of the benchmarks, run side by side with dialog.
# INSTALL_DEPS= (empty) skips the package check, for machines set up by other means.
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
FUZZ := build/fuzz
TSAN := build/tsan
BENCH := build/bench
DEB := build/deb
INSTALL_DEPS ?= bash scripts/install-deps

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps-run deps-test release run install uninstall deb test fuzz bench clean format po

all: release

deps-run:
	@$(if $(INSTALL_DEPS),$(INSTALL_DEPS) run)

deps-test:
	@$(if $(INSTALL_DEPS),$(INSTALL_DEPS) test)

release: deps-run
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTESTORIA_TESTS=OFF -DTESTORIA_BENCH=OFF \
	  -DTESTORIA_FUZZ=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: release
	@LC_ALL=C sed -n '5s/^\(...\).*/Supervisor code of the examples: \1/p' examples/CONFIG.QZ
	@echo "To end the station: on a test's final screen press Esc, type the code,"
	@echo "then press Esc once more (Esc and the code on a question's result end a"
	@echo "test early)."
	@echo 'The terminal must be at least 80x25.'
	@if [ -t 0 ]; then printf 'Press Enter to start the station. '; read -r _; fi
	cd examples && ../$(RELEASE)/src/testoria

# make install [PREFIX=/usr/local] [DESTDIR=]: bin/testoria, the manual page
# testoria(1), share/testoria/examples and share/doc/testoria under PREFIX,
# all below DESTDIR when it is given (for a package).
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

# make uninstall [DESTDIR=]: removes what the last make install of this
# checkout installed, as $(RELEASE)/install_manifest.txt lists it.
uninstall:
	bash scripts/uninstall $(RELEASE)/install_manifest.txt "$(DESTDIR)"

# make deb: the Debian package $(DEB)/testoria_VERSION_ARCH.deb, under /usr;
# dpkg -i sets up the own-accounts lab with it, dpkg -r undoes that (README).
deb: deps-run
	cmake -S . -B $(DEB) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTESTORIA_TESTS=OFF \
	  -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=OFF
	cmake --build $(DEB) -j $(JOBS)
	cd $(DEB) && cpack -G DEB

test: deps-test
	scripts/check-format
	scripts/check-includes
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=Debug -DTESTORIA_SANITIZE=ON -DTESTORIA_WERROR=ON \
	  -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=ON -DTESTORIA_FUZZ=OFF
	cmake --build $(TEST) -j $(JOBS)
	JOBS=$(JOBS) scripts/check-tidy $(TEST)
	scripts/check-signal-handlers $(TEST)
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTESTORIA_SANITIZE=ON -DTESTORIA_WERROR=ON -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DTESTORIA_TSAN=ON -DTESTORIA_WERROR=ON \
	  -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=OFF
	cmake --build $(TSAN) -j $(JOBS) --target thread_tests
	ctest --test-dir $(TEST) --output-on-failure -j $(JOBS) --timeout 600
	ctest --test-dir $(FUZZ) --output-on-failure -R _short_run -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN) --output-on-failure -L threads -j $(JOBS) --timeout 600
	JOBS=$(JOBS) scripts/check-gates

bench: deps-test
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DTESTORIA_TESTS=OFF -DTESTORIA_BENCH=ON \
	  -DTESTORIA_FUZZ=OFF
	cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

# Gathers the teacher tools' messages into po/testoria.pot and po/*.po, where
# new ones wait for their translation.
po:
	bash po/update

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
