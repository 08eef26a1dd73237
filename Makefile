# make run   installs what is missing, builds, and runs the wall
# make test  installs what is missing, builds, and runs every test
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test test-cpp test-wall run clean

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test-cpp: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-wall: deps
	cd wall && npm install --no-audit --no-fund && node --test

test: test-cpp test-wall

run: build
	@scripts/run-wall.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
