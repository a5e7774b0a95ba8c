# make test   install what is missing, build every preset, run every test
#             (the Windows build's under Wine)
# make demo   build the DLL and gammahost and filter a sample clip through both
# make bench  run the frame filter benchmark and gammahost's frame loops (native)
# make bench-clips  time filter, levels and preview on whole clips beside ffmpeg (a few minutes;
#                   PARTS=floors for levels and preview alone)
# make bench-editor  time the table editor page in headless chromium
# make fuzz   run every fuzzer for FUZZ_SECONDS, all at once
# make format apply .clang-format to every C++ file
# make docs   the table editor's screenshot from its browser tests, into docs/
# make side-by-side  docs/side-by-side.png, by the commands make demo uses
# make install  the native gammahost, module and page under PREFIX (and DESTDIR)
# make editor editor/table-editor.html from editor/page.html and editor/parts/
PRESETS := native native-asan fuzz win32
FUZZERS := profile_fuzz settings_fuzz frame_fuzz host_args_fuzz key_points_fuzz nut_fuzz
FUZZ_SECONDS ?= 300
WINEPREFIX_DIR := $(CURDIR)/build/win32/wineprefix
JOBS ?= $(shell nproc)

export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
# CMake's own makefiles run below this one: no Entering/Leaving lines.
MAKEFLAGS += --no-print-directory

CXX_SOURCES = $(shell git ls-files '*.cpp' '*.h')

PREFIX ?= /usr/local

.PHONY: all install bench-editor format format-check deps build demo docs side-by-side editor dist test-dist fuzz test test-native test-native-asan test-fuzz test-windows test-win32 bench bench-clips clean $(addprefix configure-,$(PRESETS))

all: build

deps:
	@scripts/install-deps.sh

$(addprefix configure-,$(PRESETS)): configure-%:
	cmake --preset $*

build: deps $(addprefix configure-,$(PRESETS))
	@for p in $(PRESETS); do cmake --build --preset $$p || exit 1; done

# The presets' tests side by side, each log shown whole as its run ends,
# each with half the cores' jobs (at least two).
TEST_TARGETS := test-native test-native-asan test-fuzz test-windows
TEST_JOBS ?= $(shell n=$$(( $(JOBS) / 2 )); echo $$(( n < 2 ? 2 : n )))
test: build format-check
	@scripts/run-targets.sh build/test-logs $(TEST_TARGETS)

test-native test-native-asan test-fuzz: test-%:
	ctest --preset $* -j $(TEST_JOBS)

# The zip's check runs programs in the tests' Wine prefix: after them.
test-windows:
	$(MAKE) test-win32
	$(MAKE) test-dist

# One Wine server for the whole run, stopped whatever the tests did.
# Wine 8 (i386) kills a thread that is still starting when the process exits
# with SIGQUIT before the thread can take signals, and the wine process dies by
# SIGSEGV. GoogleTest's first SCOPED_TRACE starts such a thread just before a
# test exits, so under 8 jobs about one whole run in six loses one test this
# way (a bare CreateThread-then-ExitProcess program does it too). A failed test
# gets one more run: a fault of ours fails both.
test-win32:
	@echo "== win32 tests under Wine ($$(wine --version)) =="
	scripts/wine.sh start $(WINEPREFIX_DIR)
	ctest --preset win32 -j $(TEST_JOBS) --repeat until-pass:2; rc=$$?; scripts/wine.sh stop $(WINEPREFIX_DIR); exit $$rc

# The main job: build the DLL and gammahost; filter a sample clip in one
# command natively (ffmpeg drives only native programs) and pass the same
# frames through the DLL under Wine, whose luma must match.
demo: deps configure-native configure-win32
	cmake --build --preset native --target GammaFilter gammahost
	cmake --build --preset win32 --target GammaFilter gammahost
	scripts/demo.sh build/native build/win32 demo-out

# GNU conventions: PREFIX (default /usr/local) and DESTDIR; stripped of
# their debugging information as install-strip does; gammahost in
# PREFIX/bin, the module in PREFIX/lib/gamma-filter, the page in
# PREFIX/share/gamma-filter, the docs in PREFIX/share/doc/GammaFilter.
install: configure-native
	cmake --build --preset native --target gammahost GammaFilter
	DESTDIR="$(DESTDIR)" cmake --install build/native --prefix "$(PREFIX)" --strip

# The table editor's browser tests leave a screenshot under build/; the
# README and the user guide show it from docs/.
docs: deps configure-native
	cmake --build --preset native
	ctest --preset native -R EditorPage
	cp build/native/editor/table-editor.png docs/table-editor.png

# The README's and the guide's picture, made as make demo makes its own;
# the label's font is this machine's, so no test compares the bytes.
side-by-side: deps configure-native
	cmake --build --preset native --target GammaFilter gammahost
	scripts/side-by-side.sh build/native build/side-by-side
	cp build/side-by-side/side-by-side.png docs/side-by-side.png

# The page ships as one file; its parts are ES modules that node's tests
# import. EditorPageBuilt fails while the two differ.
editor:
	node editor/build.mjs

# The release zip, from the win32 build.
dist: deps configure-win32
	cmake --build --preset win32 --target GammaFilter gammahost version_info
	scripts/dist.sh build/win32 dist

# Checks the zip, and that a clean second build packs the same bytes.
test-dist: dist
	scripts/check-dist.sh build/win32 dist

# New corpus entries stay in build/fuzz-corpus, out of the repository.
fuzz: deps configure-fuzz
	cmake --build --preset fuzz
	@mkdir -p build/fuzz-corpus; pids=; \
	for f in $(FUZZERS); do \
	  scripts/run-fuzzer.sh build/fuzz/bin/$$f build/fuzz-corpus/$$f tests/fuzz/corpus/$$f $(FUZZ_SECONDS) \
	    > build/fuzz-corpus/$$f.log 2>&1 & pids="$$pids $$!"; \
	done; \
	fail=0; for p in $$pids; do wait $$p || fail=1; done; \
	for f in $(FUZZERS); do \
	  echo "== $$f: $$(grep -o 'stat::number_of_executed_units: [0-9]*' build/fuzz-corpus/$$f.log)," \
	    "$$(grep -o 'cov: [0-9]* ft: [0-9]*' build/fuzz-corpus/$$f.log | tail -1)," \
	    "$$(ls build/fuzz-corpus/$$f | wc -l) corpus entries"; \
	  grep -E 'ERROR|SUMMARY|deadly' build/fuzz-corpus/$$f.log || true; \
	done; exit $$fail

bench: deps configure-native
	cmake --build --preset native --target frame_filter_bench frame_loops_bench
	build/native/bin/frame_filter_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	build/native/bin/frame_loops_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Not part of make test: it takes minutes and wants quiet cores.
bench-clips: deps configure-native
	cmake --build --preset native --target gammahost GammaFilter
	bench/clip_bench.sh build/native

bench-editor: deps
	tests/editor/fetch.sh
	node bench/editor_bench.mjs

format:
	@echo "clang-format -i: $(words $(CXX_SOURCES)) files"
	@clang-format -i $(CXX_SOURCES)

# Fails on any file that differs from .clang-format's style.
format-check:
	@echo "clang-format --dry-run --Werror: $(words $(CXX_SOURCES)) files"
	@clang-format --dry-run --Werror $(CXX_SOURCES)

clean:
	rm -rf build
