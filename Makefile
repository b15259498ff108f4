# The two commands: `make demo` and `make test`. Each installs what the build needs on a fresh
# Debian machine, configures, builds and runs. Before them a machine needs git, make and, for a
# plain user, sudo (README.md, "Before the first command").

DEBIAN_PACKAGES := cmake g++ make pkg-config git qt6-base-dev qt6-base-private-dev libgl-dev libgtest-dev libgmock-dev \
                   libbenchmark-dev libasound2-dev libsqlite3-dev attr util-linux fonts-dejavu-core \
                   xauth xvfb xdotool libxcb1-dev clang-format python3 dpkg-dev help2man lintian man-db
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The job count of the build and the tests: JOBS=N if given, else make's own -j N (make -j4 demo,
# or MAKEFLAGS=-j4), else $$CMAKE_BUILD_PARALLEL_LEVEL, else the number of processors. A plain
# `make -j` (no limit) counts as the number of processors. Read when a recipe runs: make adds its
# -j N to MAKEFLAGS only after it has read this file.
MAKE_JOBS = $(filter-out -j,$(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS))))
JOBS ?= $(or $(MAKE_JOBS),$(CMAKE_BUILD_PARALLEL_LEVEL),$(shell nproc))
# The build's own make runs with -j $(JOBS) of its own, not in the jobserver of this one.
CMAKE_BUILD = env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL cmake --build
# No __pycache__ beside the scripts the tests run.
export PYTHONDONTWRITEBYTECODE := 1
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
	  if [ -n "$(SUDO)" ] && ! command -v sudo >/dev/null; then \
	    echo "make: these Debian packages are missing:$$missing"; \
	    echo "make: installing them needs root, and sudo is not installed. Either install them as root:"; \
	    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends$$missing'"; \
	    echo "or install sudo and allow yourself to use it (as root: apt-get install sudo && adduser $$(id -un) sudo, then log in again), and run make again."; \
	    exit 1; \
	  fi; \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake --preset $(PRESET)

build: configure
	$(CMAKE_BUILD) $(BUILD) -j $(JOBS)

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

# The demos show their run, not the build: configuring and building write $(BUILD).log, and one
# line says how far the build is and, at its end, how long it took (scripts/quiet-build.sh). A
# failed build's output is shown without make's directory lines and the progress lines.
quiet-build: deps
	@env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL ./scripts/quiet-build.sh $(PRESET) $(BUILD) $(JOBS)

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
