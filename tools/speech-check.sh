#!/usr/bin/env bash
# Usage: tools/speech-check.sh BUILD_DIR
# Reads John 3:16 in English, Korean and Chinese with the real device voices: an X
# server of its own (Xvfb), speech-dispatcher with eSpeak NG writing to
# libao's null driver (no sound card needed), and the release build's
# tarvene-speech-check over the program's sound module.
set -euo pipefail
build="${1:?usage: tools/speech-check.sh BUILD_DIR}"
home="$(mktemp -d)"
trap 'kill ${xvfb:-} ${spd:-} 2>/dev/null || true; rm -rf "$home"' EXIT
display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'default_driver=null\n' >"$home/.libao"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
speech-dispatcher -s -t 0 -C "$XDG_CONFIG_HOME/speech-dispatcher" >"$home/speechd.log" 2>&1 &
spd=$!
sleep 2
QT_QPA_PLATFORM=xcb stdbuf -oL "$build/tools/speech_check/tarvene-speech-check"
