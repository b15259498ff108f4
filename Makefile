# The two commands: `make demo` and `make test`. Each installs what the build needs on a fresh
# Debian machine, configures, builds and runs.

DEBIAN_PACKAGES := cmake g++ make pkg-config git qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
                   libbenchmark-dev libasound2-dev libsqlite3-dev attr util-linux fonts-dejavu-core \
                   xauth xvfb xdotool libxcb1-dev clang-format python3 dpkg-dev help2man lintian man-db
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
PRESET ?= default
BUILD := build/$(PRESET)

.PHONY: all deps configure build quiet-build test demo demo-update pictures asan-test bench package \
        clean format format-check check-layers

all: build

deps:
	@missing=""; for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Both list the slowest cases at the end (scripts/run-tests.sh).
test: build
	./scripts/run-tests.sh $(BUILD) $(PRESET) -j $(JOBS)

# The edit loop: every test but those labelled sweep, the fault sweep, the crash test and the race test
# (tests/README.md).
.PHONY: check
check: build
	@echo "make check: every test but the fault sweep, the crash test and the race test; make test runs them all"
	./scripts/run-tests.sh $(BUILD) $(PRESET) -j $(JOBS) --label-exclude sweep

asan-test:
	$(MAKE) test PRESET=asan

# The demos show their run, not the build: configuring and building write $(BUILD).log, which is
# shown when they fail, without make's directory lines and the progress lines.
quiet-build: deps
	@mkdir -p $(dir $(BUILD))
	@echo "Building in $(BUILD) (output: $(BUILD).log)"
	@{ cmake --preset $(PRESET) && cmake --build $(BUILD) -j $(JOBS); } >$(BUILD).log 2>&1 || { \
	  grep -v -E '^(g?make\[[0-9]+\]: (Entering|Leaving) directory|\[ *[0-9]+%\] )' $(BUILD).log; \
	  echo "The build failed; its whole output: $(BUILD).log"; exit 1; }

demo: quiet-build
	@./scripts/demo.sh $(BUILD)

demo-update: quiet-build
	@./scripts/demo-update.sh $(BUILD)

pictures: build
	./scripts/window-pictures.sh $(BUILD)

bench: build
	./scripts/bench.sh $(BUILD)

# A Debian package of kolva-setup and kolva-tool in $(BUILD) (CPack), with their manual pages.
package: build
	cd $(BUILD) && cpack -G DEB

format:
	git ls-files '*.cc' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror

# The includes of src/ and tools/ keep to the layers (scripts/check-layers.py names each offence).
check-layers: deps
	python3 scripts/check-layers.py

clean:
	rm -rf build
