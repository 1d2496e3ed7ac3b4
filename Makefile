# Shortcuts for the common jobs; the README's two commands are the reference.
.PHONY: help main test build native asan e2e bench fuzz installer reproducible

help:
	@echo "make main        build the sample installer and install it quietly under Wine (README)"
	@echo "make test        the whole test suite: native, sanitizers, end to end under Wine (README)"
	@echo "make build       build tools, tests (build/host) and tvsetup.exe (build/win32)"
	@echo "make native      native tests only (build/host)"
	@echo "make asan        native tests with address and undefined-behaviour sanitizers"
	@echo "make e2e         end-to-end scenarios under Wine (after make build); screenshots in build/e2e-output"
	@echo "make bench       payload and installation benchmarks against sum -s, memcpy, tar and NSIS;"
	@echo "                 raw records kept in bench/results, table: bench/table.sh (BENCH_SHORT=1: smoke run)"
	@echo "make fuzz        every fuzz target for SECONDS (default 60) each"
	@echo "make installer PAYLOAD=dir [LICENSE=file] [SIGN_CERT=cert.pem SIGN_KEY=key.pem | SIGN_PKCS12=key.p12]"
	@echo "               [SIGN_PASS_FILE=file] [TIMESTAMP_URL=url]   tvsetup.exe from your own payload tree, signed"
	@echo "make reproducible  build tvsetup.exe again in another folder and compare (after make build)"

main:
	bash scripts/main.sh

test:
	bash scripts/test.sh

build:
	bash scripts/build.sh

native: build
	ctest --test-dir build/host --output-on-failure -j $$(nproc)

asan:
	cmake --preset host-asan -G Ninja >/dev/null
	cmake --build build/host-asan -j $$(nproc)
	ctest --test-dir build/host-asan --output-on-failure -j $$(nproc)

e2e:
	bash tests/e2e/run_all.sh

bench: build
	bash bench/run_all.sh build/host build/win32-shipped

SECONDS ?= 60
fuzz:
	bash scripts/fuzz.sh $(SECONDS)

installer:
	@test -n "$(PAYLOAD)" || { echo "usage: make installer PAYLOAD=dir [LICENSE=file]"; exit 2; }
	bash scripts/build.sh -DTV_PAYLOAD_DIR=$(abspath $(PAYLOAD)) $(if $(LICENSE),-DTV_LICENSE=$(abspath $(LICENSE)))
	$(if $(SIGN_CERT)$(SIGN_KEY)$(SIGN_PKCS12),build/host/tvpack sign build/win32/tvsetup.exe \
	  $(if $(SIGN_CERT),--cert $(abspath $(SIGN_CERT))) $(if $(SIGN_KEY),--key $(abspath $(SIGN_KEY))) \
	  $(if $(SIGN_PKCS12),--pkcs12 $(abspath $(SIGN_PKCS12))) $(if $(SIGN_PASS_FILE),--pass-file $(abspath $(SIGN_PASS_FILE))) \
	  $(if $(TIMESTAMP_URL),--timestamp '$(TIMESTAMP_URL)'))
	@echo "built build/win32/tvsetup.exe from $(PAYLOAD)$(if $(SIGN_CERT)$(SIGN_PKCS12), and signed it)"

reproducible:
	bash tests/repro/test_reproducible.sh
