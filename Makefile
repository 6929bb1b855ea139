# make run   — install what is missing, build, start the application
# make test  — install what is missing, build, run every test
BUILD ?= build
# The edition the window opens with: intl (default) or ru, e.g. make run EDITION=ru
EDITION ?= intl
JOBS ?= $(shell nproc)

.PHONY: run test setup web build bench

run: build
	$(BUILD)/kovrel-terminal

test: build
	tools/run-tests.sh $(BUILD)

setup:
	tools/setup.sh

web: setup
	npm run --silent build

build: web
	cmake -S . -B $(BUILD) -G Ninja -Wno-dev -DKOVREL_EDITION=$(EDITION) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target benches -j $(JOBS)
