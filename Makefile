# Zoo Day. `make play` runs the game, `make test` runs every check.
BUILD    ?= build
PRESET   ?= default
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
ZOODAY   := $(BUILD)/src/app/zooday

.PHONY: audio-check all deps configure build play test unit validate e2e tsan bench soak fuzz screenshots classes navcache format format-content clean
.PHONY: web-deps web-unit web web-serve test-web screenshots-web bench-web

all: build

deps:
	@scripts/deps.sh deps/debian.txt

$(BUILD)/CMakeCache.txt: | deps
	cmake --preset $(PRESET)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(ZOODAY); \
	else \
		echo "No display found: the story bot plays headless."; \
		$(ZOODAY) autoplay; \
	fi

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

validate: build
	$(ZOODAY) validate

# The story bot's whole run mixed into a buffer (no device) and measured:
# silence, clipping, the music's and the calls' loudness, each chapter's music.
# AUDIO_WAV=FILE also writes AUDIO_SECONDS of it from AUDIO_FROM (seconds into the run).
AUDIO_FROM ?= 230
AUDIO_SECONDS ?= 120
audio-check: build
	$(ZOODAY) autoplay --headless --audio-check $(if $(AUDIO_WAV),--audio-wav $(AUDIO_WAV) --wav-from $(AUDIO_FROM) --wav-seconds $(AUDIO_SECONDS)) | sed -n '/^audio check/,$$p'

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -L e2e

# The ad network's threads under ThreadSanitizer: the network and ad service
# tests, and the e2e runs of a failing network. Any report fails the run.
TSAN_TESTS := ^(AdConfig|AdNetwork|AdViews|AdmobScript|GDPRScript|BannerComponents|AdTestPanel|AdFaults)\.
tsan: deps
	cmake --preset tsan
	cmake --build build-tsan -j $(JOBS) --target zooday test_e2e test_adnet test_game_ads
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir build-tsan --output-on-failure -R '$(TSAN_TESTS)'

# The whole game, its tests and benchmarks built with clang (warnings as the
# default build has them), then its unit tests run.
clang: deps
	cmake --preset clang
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -LE 'e2e|window'

# The browser build: Debian's emscripten (deps/web.txt) and the sources pinned
# in deps/npm.txt, in build-web/. web-unit runs the engine's unit tests under node.
# Recipes in build-web/ one at a time: web-unit and test-web share the folder.
web-deps:
	@scripts/deps.sh deps/web.txt
	@scripts/npm-deps.sh deps/npm.txt

build-web/CMakeCache.txt: | web-deps
	cmake --preset web

# The whole game for WebAssembly under node: the engine's and the game's unit
# tests, and the story bot held to the desktop build's (which it needs built).
web-unit: web-deps build-web/CMakeCache.txt
	cmake --build build-web -j $(JOBS)
	ctest --test-dir build-web --output-on-failure -j $(JOBS)

# The browser build's static site in build-web/site/ (our page, the game's
# .js/.wasm and packed content, the service worker); web-serve serves it on
# localhost to play (WEB_PORT).
WEB_SITE ?= build-web/site
WEB_PORT ?= 8080
web: web-deps build-web/CMakeCache.txt
	cmake --build build-web -j $(JOBS) --target zooday_page
	scripts/web-site.sh build-web/src/app/zooday_page $(WEB_SITE)

web-serve: web
	node tests/page/serve.mjs $(WEB_SITE) $(WEB_PORT)

# The page in headless Chromium on an emulated phone (tests/page/): the
# window alone, then the game by touch and its story bot against the desktop's.
test-web: build web-deps build-web/CMakeCache.txt
	cmake --build build-web -j $(JOBS) --target web_probe zooday_page
	scripts/web-site.sh build-web/tests/page/web_probe build-web/probe-site
	scripts/web-site.sh build-web/src/app/zooday_page $(WEB_SITE)
	SITE=build-web/probe-site node --test tests/page/probe_test.mjs
	SITE=$(WEB_SITE) ZOODAY=$(ZOODAY) node --test tests/page/story_test.mjs

# The browser build's figures: download size, time to the first screen, fps of two views.
bench-web: web
	node tests/page/bench.mjs $(WEB_SITE)

# The browser's menu, a gameplay view and the phone held upright, into docs/screenshots/.
screenshots-web: test-web
	SITE=$(WEB_SITE) ZOODAY=$(ZOODAY) SHOTS=docs/screenshots node --test --test-name-pattern "first task" tests/page/story_test.mjs

# ctest runs the e2e scripts with the unit tests.
test: unit validate test-web

bench: build
	@scripts/bench.sh $(BUILD)

# Writers of the settings store killed at random moments: SOAK_ROUNDS rounds.
SOAK_ROUNDS ?= 500
soak: build
	$(BUILD)/bench/store_soak $(SOAK_ROUNDS)

fuzz: deps
	@scripts/fuzz.sh

# The walking-mesh bakes that ship in content/navcache: the story played once
# from a fresh data folder, and exactly the bakes it used kept (stale ones go).
navcache: build
	@tmp=$$(mktemp -d) && mv content/navcache $$tmp/shipped && \
	  if $(ZOODAY) autoplay --headless --data-dir $$tmp/data > $$tmp/story.txt 2>&1; then \
	    mkdir -p content/navcache && cp $$tmp/data/navcache/*.bin content/navcache/ && rm -rf $$tmp && ls content/navcache; \
	  else cat $$tmp/story.txt; mv $$tmp/shipped content/navcache; exit 1; fi

# The reference of every registered class, for content authors (a test checks it).
classes: build
	$(ZOODAY) validate --list-classes > docs/classes.md

screenshots: build
	@scripts/screenshots.sh $(ZOODAY)

format:
	clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

# Content files in the house style: lists of numbers on one line (zooday format).
format-content: build
	$(ZOODAY) format content

clean:
	rm -rf $(BUILD) build-tsan build-clang build-web
