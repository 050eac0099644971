# make run    install what is missing, build, and start the program
# make test   install what is missing, build, and run every test layer (C++, front end, end to end)
# make bench  install what is missing, build, and print the performance figures
#             (BENCH_ARGS="--before OTHER_BUILD --levers" adds an earlier build and the levers undone)
BUILD ?= build
BENCH_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	GDK_BACKEND=x11 $(BUILD)/src/app/yoxel

test: build
	@tools/run-tests.sh $(BUILD)

bench: build
	@tools/run-bench.sh $(BUILD) $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) web/dist
