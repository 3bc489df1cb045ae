#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: tools/setup.sh [--fuzz] [--coverage]   (--fuzz adds clang and its runtime
# for libFuzzer, --coverage the report maker of tools/coverage.sh)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libfmt-dev nlohmann-json3-dev libyaml-cpp-dev
  liblua5.3-dev lua-socket
  libasio-dev libcurl4-openssl-dev libcpp-httplib-dev
  libbullet-dev libbox2d-dev libopencore-amrnb-dev libpng-dev
  unicode-data ca-certificates ccache
)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --coverage) packages+=(gcovr) ;;
    -h|--help) sed -n '2,4p' "$0"; exit 0 ;;
    *) echo "setup: unknown argument '$arg' (use --fuzz, --coverage or nothing)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "setup: these packages are missing and installing them needs root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: done"
fi
