# make run   installs what is missing, builds, and runs the wall
# make test  installs what is missing, builds, and runs every test
# make test-asan  the C++ tests again in a Debug build under AddressSanitizer,
#            LeakSanitizer and UndefinedBehaviorSanitizer (with float-to-int overflow), in its
#            own folder (not part of make test; CI runs it after make test)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ASAN_DIR ?= build-asan
# Debug information: full in the build (-g); the sanitizer build's reports need
# only file and line (-g1: a third less compile time, a fifth of the objects).
DEBUG_INFO ?= -g
ASAN_DEBUG_INFO ?= -g1

.PHONY: deps configure build test test-cpp test-wall test-asan run clean

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=ON \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 $(DEBUG_INFO) -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 $(DEBUG_INFO) -DNDEBUG" \
	  $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test-cpp: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-wall: deps
	cd wall && npm install --no-audit --no-fund && node --test

test: test-cpp test-wall

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRO_WERROR=ON \
	  -DTAVRO_SANITIZE=address,undefined,float-cast-overflow -DTAVRO_BUILD_BENCH=OFF \
	  "-DCMAKE_C_FLAGS_DEBUG=$(ASAN_DEBUG_INFO)" "-DCMAKE_CXX_FLAGS_DEBUG=$(ASAN_DEBUG_INFO)" $(CMAKE_FLAGS)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan-suppressions.txt \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-wall.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
