#!/usr/bin/env bash
# Installs the Debian packages Kantrel needs to build, run and test.
# Only packages that are missing are installed; apt-get update runs once, and
# only when something is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache
  lld  # the Release link: start-up functions placed together (CMakeLists.txt)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  qt6-svg-dev
  libqscintilla2-qt6-dev
  libxcb1-dev  # whether the X clipboard has a holder, asked of the display
  libfontconfig-dev  # the desktop's monospaced face for the editor, asked of fontconfig
  libsndfile1-dev
  libfluidsynth-dev timgm6mb-soundfont  # MIDI files in the player: the synthesizer and its General MIDI sounds
  libpulse-dev  # the player's sound output, a stream of its own to the sound server
  pulseaudio pulseaudio-utils
  csound csound-doc
  xdg-utils shared-mime-info
  fontconfig  # fc-match: the tests compare the editor's face with the desktop's
  libglib2.0-bin  # gio: the tests start the desktop entry as GLib's desktops do
  xvfb xauth x11-utils openbox xdotool  # the desktop journeys: X server, window manager, real input
  dbus-daemon  # a private session bus for the tests of the desktop services
)
if [ "${KANTREL_WITH_TOOLS:-0}" = 1 ]; then
  packages+=(imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
