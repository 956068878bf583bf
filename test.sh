#!/usr/bin/env bash
# Installs what is needed, builds with sanitizers and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHUIYUAN_SANITIZE=ON -DHUIYUAN_WERROR=ON -DBUILD_TESTING=ON
cmake --build build/asan
cd build/asan
ctest --output-on-failure -j"$(nproc)" "$@"
