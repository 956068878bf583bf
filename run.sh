#!/usr/bin/env bash
# Installs what is needed, builds, prepares the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build/release
prog=build/release/app
./scripts/prepare-folder.sh "$prog" build/release/tools/makedb
exec "$prog/huiyuan" "$@"
