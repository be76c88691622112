// The demo's session sound as recorded in the page, checked as the Linux
// session checks it (examples/demo/check/Demo_Check.cpp): silence while
// loading and while paused, the menu and game music, the click of Play.
//   node check_sound.mjs <sound.wav>
import fs from 'node:fs';

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
};

// The frame length of a headless run, and the frames of the script's events.
const frameMs = 16, menuFrame = 62, playClickFrame = 161, pauseFrame = 421, leaveFrame = 471;

function readWav(file) {
  const b = fs.readFileSync(file);
  if (b.length < 44 || b.toString('latin1', 0, 4) !== 'RIFF' || b.toString('latin1', 8, 12) !== 'WAVE') return null;
  let at = 12, channels = 0, rate = 0, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      channels = b.readUInt16LE(at + 10);
      rate = b.readUInt32LE(at + 12);
      bits = b.readUInt16LE(at + 22);
    } else if (id === 'data') {
      if (bits !== 16 || channels < 1) return null;
      const frames = Math.floor(Math.min(size, b.length - at - 8) / (2 * channels));
      const mono = new Float32Array(frames);
      for (let i = 0; i < frames; ++i) {
        let s = 0;
        for (let c = 0; c < channels; ++c) s += b.readInt16LE(at + 8 + (i * channels + c) * 2) / 32768;
        mono[i] = s / channels;
      }
      return {rate, mono};
    }
    at += 8 + size + (size & 1);
  }
  return null;
}

const rms = (w, from, to) => {
  const a = Math.floor(Math.max(0, from) * w.rate), b = Math.min(w.mono.length, Math.floor(to * w.rate));
  if (b <= a) return 0;
  let sum = 0;
  for (let i = a; i < b; ++i) sum += w.mono[i] * w.mono[i];
  return Math.sqrt(sum / (b - a));
};
const bright = (w, from, to) => {
  const a = Math.floor(Math.max(0, from) * w.rate) + 1, b = Math.min(w.mono.length, Math.floor(to * w.rate));
  if (b <= a) return 0;
  let sum = 0;
  for (let i = a; i < b; ++i) sum += (w.mono[i] - w.mono[i - 1]) ** 2;
  return Math.sqrt(sum / (b - a));
};

const wav = fs.existsSync(process.argv[2]) ? readWav(process.argv[2]) : null;
check(wav !== null, 'sound.wav is a 16-bit WAV file');
if (wav) {
  check(wav.rate === 44100, 'sound.wav is recorded at 44100 Hz');
  const s = frameMs / 1000;
  const menu = menuFrame * s, click = (playClickFrame - 1) * s, pause = pauseFrame * s, leave = leaveFrame * s;
  const f = (x) => x.toFixed(4);
  check(rms(wav, 0.1, menu - 0.05) < 0.002, `silence while loading (${f(rms(wav, 0.1, menu - 0.05))})`);
  check(rms(wav, menu + 0.8, click - 0.05) > 0.02, `the menu music plays (${f(rms(wav, menu + 0.8, click - 0.05))})`);
  check(rms(wav, click + 1.0, pause - 0.05) > 0.02, `the game music plays (${f(rms(wav, click + 1.0, pause - 0.05))})`);
  check(rms(wav, pause + 0.4, leave - 0.05) < 0.002, `the music is paused with the game (${f(rms(wav, pause + 0.4, leave - 0.05))})`);
  const before = bright(wav, click - 0.5, click - 0.01), at = bright(wav, click, click + 0.02);
  check(at > 4 * before && at > 0.02, `the click sounds when Play is pressed (${f(before)} before, ${f(at)} at)`);
}
process.exit(failures ? 1 : 0);
