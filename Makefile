# Ferno: build, run, test and benchmark.
#   make run    install what is missing, build the editor and start it
#   make test   install what is missing, build with sanitizers, run every test
#   make bench  build optimised and run the benchmarks
#   make fuzz   build the libFuzzer targets with clang (build/fuzz)
#   make fuzz-sequences SEEDS=2000-11999 LENGTHS=30-250 PROCS=4
#               play editing sequences beyond the tests' seeded run, shrink
#               and print what breaks a rule (build/sequences, optimised)

JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps run build test bench fuzz fuzz-sequences fuzz-mutants clean

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNO_WITH_TESTS=OFF -DFERNO_WITH_BENCH=OFF
	cmake --build build/release --target ferno fernotool -j $(JOBS)

run: build
	./build/release/src/ferno

test: deps
	python3 scripts/check-layers
	cmake -S . -B build/test $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DFERNO_SANITIZE=ON -DFERNO_WITH_BENCH=OFF
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# With the UI: the canvas benchmarks drive an offscreen canvas view.
bench: deps
	cmake -S . -B build/bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DFERNO_WITH_TESTS=OFF -DFERNO_WITH_UI=ON
	cmake --build build/bench --target ferno_bench -j $(JOBS)
	./build/bench/bench/ferno_bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFERNO_FUZZ=ON -DFERNO_WITH_UI=OFF -DFERNO_WITH_TESTS=OFF -DFERNO_WITH_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	cmake --build build/fuzz -j $(JOBS)

SEEDS ?= 2000-2999
LENGTHS ?= 30-250
PROCS ?= 4
fuzz-sequences: deps
	cmake -S . -B build/sequences $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERNO_WITH_UI=OFF -DFERNO_WITH_BENCH=OFF
	cmake --build build/sequences --target ferno_edit_sequences -j $(JOBS)
	./build/sequences/fuzz/sequence/ferno_edit_sequences $(SEEDS) $(LENGTHS) -j $(PROCS) --tally

MUTANTS ?=
fuzz-mutants: deps
	python3 scripts/fuzz-mutants --jobs $(JOBS) $(MUTANTS)

clean:
	rm -rf build
