#!/usr/bin/env bash
# Makes the speech fixtures of the transcription tests; run once, the files are committed.
# Needs espeak-ng. spoken.wav says a short English sentence; silent.wav is a second of silence.
set -euo pipefail
cd "$(dirname "$0")"
espeak-ng -v en-us -s 140 -w spoken.wav "hello world this is a test"
python3 - <<'PY'
import struct, wave
with wave.open("silent.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(22050)
    out.writeframes(struct.pack("<h", 0) * 22050)
PY
