#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips the ones already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libboost1.81-all-dev libssl-dev libnghttp2-dev libcurl4-openssl-dev nlohmann-json3-dev
  libre2-dev libfmt-dev libicu-dev zlib1g-dev libbrotli-dev libsecret-1-dev libsodium-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libgtest-dev libgmock-dev
  xvfb xauth webkit2gtk-driver xdotool openbox chromium python3 python3-websockets python3-requests curl openssl ca-certificates nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# node and npm may come from outside Debian's archive on some machines; only ask for them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || kept+=("$p"); done
  missing=("${kept[@]+"${kept[@]}"}")
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
