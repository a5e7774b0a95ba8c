# make test   install what is missing, build every preset, run every test
#             (the Windows build's under Wine)
# make demo   build the DLL and gammahost and filter a sample clip
# make bench  run the frame filter benchmark (native)
PRESETS := native native-asan win32
WINEPREFIX_DIR := $(CURDIR)/build/win32/wineprefix
JOBS ?= $(shell nproc)

export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)

.PHONY: all deps build demo test test-native test-native-asan test-win32 bench clean $(addprefix configure-,$(PRESETS))

all: build

deps:
	@scripts/install-deps.sh

$(addprefix configure-,$(PRESETS)): configure-%:
	cmake --preset $*

build: deps $(addprefix configure-,$(PRESETS))
	@for p in $(PRESETS); do cmake --build --preset $$p || exit 1; done

test: build
	ctest --preset native
	ctest --preset native-asan
	$(MAKE) --no-print-directory test-win32

# One Wine server for the whole run, stopped whatever the tests did.
test-win32:
	@echo "== win32 tests under Wine ($$(wine --version)) =="
	scripts/wine.sh start $(WINEPREFIX_DIR)
	ctest --preset win32; rc=$$?; scripts/wine.sh stop $(WINEPREFIX_DIR); exit $$rc

# The main job: build the DLL and gammahost and filter a sample clip with
# them under Wine.
demo: deps configure-win32
	cmake --build --preset win32 --target GammaFilter gammahost
	scripts/demo.sh build/win32 demo-out

bench: deps configure-native
	cmake --build --preset native --target frame_filter_bench
	build/native/bench/frame_filter_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf build
