# make run: set up what is missing, build, start the station on examples/.
# make test: the same set-up, a sanitizer build, every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
FUZZ := build/fuzz

.PHONY: all deps release run test fuzz bench clean format

all: release

deps:
	@bash scripts/install-deps

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTESTORIA_TESTS=OFF -DTESTORIA_FUZZ=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: release
	cd examples && ../$(RELEASE)/src/testoria

test: deps
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=Debug -DTESTORIA_SANITIZE=ON -DTESTORIA_FUZZ=OFF
	cmake --build $(TEST) -j $(JOBS)
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTESTORIA_SANITIZE=ON -DTESTORIA_TESTS=ON -DTESTORIA_BENCH=OFF -DTESTORIA_FUZZ=ON
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	ctest --test-dir $(TEST) --output-on-failure -j $(JOBS) --timeout 600
	ctest --test-dir $(FUZZ) --output-on-failure -R _short_run -j $(JOBS)

bench: release
	@for b in $(RELEASE)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
