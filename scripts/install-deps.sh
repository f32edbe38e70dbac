#!/usr/bin/env bash
# Installs every Debian package that building, running and testing monocrop needs.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libglfw3-dev libglew-dev libgl-dev libgl1-mesa-dri
  libfreeimage-dev zlib1g-dev libfreetype-dev libgtk-3-dev libpoco-dev libexpat1-dev libutfcpp-dev libseccomp-dev
  ttf-bitstream-vera
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip imagemagick x11-utils libx11-dev openbox
)

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
