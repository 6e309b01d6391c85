#!/usr/bin/env node
// Makes the two alarm sounds, kogut.mp3 (a rooster, about 10.1 s) and krowa.mp3 (a cow,
// about 2.1 s). Both are synthesised here from scratch — a voiced source of harmonics
// shaped by moving formants, pitch contours, a little jitter and breath — so they are
// ours outright. The committed MP3 files are what this script made; the build does not
// run it. To make them again (Debian packages `lame`; nothing else):
//
//   node assets/dzwieki/zrob-dzwieki.mjs
//
// Encoding: lame, MPEG-1 Layer III, constant 128 kbit/s, 44.1 kHz, joint stereo, with its
// "Info" frame. The tag is written here, not by lame: an ID3v2.4 tag that holds only a
// TSSE frame (the encoder and its settings), and no ID3v1 tag at the end.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { losowe } from '../../tools/losowe.mjs';

const SR = 44100;

const LAME_ARGS = ['--cbr', '-b', '128', '-m', 'j', '-q', '2', '--resample', '44.1', '--noreplaygain'];
// what the files were encoded with, in the tag's one frame
const TSSE = 'LAME 3.100 CBR 128 kbit/s';
const TU = import.meta.dirname;

// ---- small helpers -----------------------------------------------------------------

/** Slowly wandering noise in -1..1 (one-pole smoothed), for jitter and roughness. */
function dryf(ziarno, gladkosc) {
  const r = losowe(ziarno);
  let y = 0;
  return () => {
    y += (r() * 2 - 1 - y) * gladkosc;
    return y;
  };
}

/** Piecewise-linear curve through [t, value] points; held flat outside them. */
function krzywa(punkty) {
  return (t) => {
    if (t <= punkty[0][0]) return punkty[0][1];
    for (let i = 1; i < punkty.length; i++) {
      const [t1, v1] = punkty[i];
      if (t <= t1) {
        const [t0, v0] = punkty[i - 1];
        const u = (t - t0) / (t1 - t0);
        // smoothstep between points: no corners in pitch or formant paths
        const s = u * u * (3 - 2 * u);
        return v0 + (v1 - v0) * s;
      }
    }
    return punkty[punkty.length - 1][1];
  };
}

/** Gain of a resonance centred at `f0` with bandwidth `b` at frequency `f`. */
function rezonans(f, f0, b) {
  const x = (f - f0) / (b / 2);
  return 1 / Math.sqrt(1 + x * x);
}

/**
 * One voiced sound by additive synthesis: harmonics of `f0(t)` with a 1/k source tilt,
 * each weighted by the formant envelope at its own frequency at that moment.
 * @param {object} o
 * @param {number} o.dlugosc seconds
 * @param {(t: number) => number} o.f0 pitch in Hz
 * @param {(t: number) => number} o.glosnosc amplitude envelope 0..1
 * @param {(t: number) => [number, number, number][]} o.formanty [centre, bandwidth, gain]
 * @param {number} o.maksF highest harmonic frequency kept (gentle, never shrill)
 * @param {number} o.nachylenie exponent of the source's 1/k^n fall-off
 * @param {(t: number) => number} [o.szorstkosc] depth of fast amplitude roughness
 * @param {number} o.ziarno
 */
function glos(o) {
  const n = Math.round(o.dlugosc * SR);
  const out = new Float64Array(n);
  const drgania = dryf(o.ziarno, 0.02);
  const chrapliwosc = dryf(o.ziarno + 1, 0.25);
  let faza = 0;
  for (let i = 0; i < n; i++) {
    const t = i / SR;
    const a = o.glosnosc(t);
    const f = o.f0(t) * (1 + 0.012 * drgania());
    faza += (2 * Math.PI * f) / SR;
    if (faza > 2 * Math.PI * 1e4) faza -= 2 * Math.PI * 1e4;
    if (a <= 0) continue;
    const formanty = o.formanty(t);
    let s = 0;
    for (let k = 1; k * f < o.maksF; k++) {
      const fk = k * f;
      let g = 0;
      for (const [fc, b, w] of formanty) g += w * rezonans(fk, fc, b);
      // fade the top harmonics out rather than cutting them
      const gorna = Math.min(1, (o.maksF - fk) / 1500);
      s += (g * gorna * Math.sin(k * faza)) / Math.pow(k, o.nachylenie);
    }
    const sz = o.szorstkosc ? o.szorstkosc(t) : 0;
    out[i] = a * s * (1 - sz * (0.5 + 0.5 * chrapliwosc()));
  }
  return out;
}

/** Band-limited breath or consonant noise: noise through a two-pole resonator. */
function szum(dlugosc, fc, q, obwiednia, ziarno) {
  const n = Math.round(dlugosc * SR);
  const out = new Float64Array(n);
  const r = losowe(ziarno);
  const w = (2 * Math.PI * fc) / SR;
  const rr = Math.exp(-w / (2 * q));
  const a1 = 2 * rr * Math.cos(w);
  const a2 = -rr * rr;
  let y1 = 0;
  let y2 = 0;
  for (let i = 0; i < n; i++) {
    const y = (r() * 2 - 1) * (1 - rr) + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    out[i] = y * obwiednia(i / SR);
  }
  return out;
}

/** Adds `src` into `dst` at `od` seconds, scaled. */
function wmiksuj(dst, src, od, skala = 1) {
  const o = Math.round(od * SR);
  for (let i = 0; i < src.length && o + i < dst.length; i++) dst[o + i] += src[i] * skala;
}

/** Attack/decay envelope with raised-cosine edges. */
function obwiednia(start, atak, koniec, zanik, szczyt = 1) {
  return (t) => {
    if (t < start || t > koniec) return 0;
    if (t < start + atak) return szczyt * 0.5 * (1 - Math.cos((Math.PI * (t - start)) / atak));
    if (t > koniec - zanik) return szczyt * 0.5 * (1 - Math.cos((Math.PI * (koniec - t)) / zanik));
    return szczyt;
  };
}

// ---- the rooster -------------------------------------------------------------------

/**
 * One "ku-ku-ry-kuuu": three short notes climbing, then the long note that rises,
 * holds with a slight wobble and falls away.
 * @param {number} skala pitch factor, so the three crows are not copies
 * @param {number} ziarno
 */
function pianie(skala, ziarno) {
  const dl = 2.45;
  const sylaby = [
    // [start, end, attack, decay, peak]
    [0.0, 0.15, 0.012, 0.05, 0.75],
    [0.2, 0.36, 0.012, 0.05, 0.85],
    [0.41, 0.66, 0.015, 0.06, 0.9],
    [0.72, 2.4, 0.03, 0.55, 1.0],
  ].map(([s, k, a, z, p]) => obwiednia(s, a, k, z, p));
  const glosnosc = (t) => sylaby.reduce((m, e) => Math.max(m, e(t)), 0);
  const f0 = krzywa([
    [0.0, 470], [0.15, 560],
    [0.2, 540], [0.36, 610],
    [0.41, 590], [0.66, 660],
    [0.72, 600], [0.95, 720], [1.5, 700], [1.9, 640], [2.4, 470],
  ]);
  // vowels: "u", "u", "y", then "u" opening towards "o" on the long note
  const f1 = krzywa([[0, 700], [0.36, 700], [0.41, 620], [0.66, 620], [0.72, 760], [1.4, 900], [2.4, 700]]);
  const f2 = krzywa([[0, 1500], [0.36, 1500], [0.41, 2100], [0.66, 2100], [0.72, 1400], [1.4, 1700], [2.4, 1300]]);
  const wib = dryf(ziarno + 7, 0.0005);
  const glosik = glos({
    dlugosc: dl,
    f0: (t) => f0(t) * skala * (1 + (t > 0.9 ? 0.015 * Math.sin(2 * Math.PI * 6.5 * t) + 0.02 * wib() : 0)),
    glosnosc,
    // the beak and throat favour the second and third harmonics over the fundamental:
    // that is what makes a crow bright rather than a whistle
    formanty: (t) => [
      [f1(t), 450, 0.55],
      [f2(t), 650, 1.1],
      [2900, 1000, 0.5],
    ],
    maksF: 7000,
    nachylenie: 0.6,
    szorstkosc: (t) => (t > 0.72 ? 0.35 : 0.15),
    ziarno,
  });
  // the "k" before each note: a short, soft click of noise
  for (const [s, fc] of [[0.0, 2600], [0.2, 2600], [0.72, 2400]]) {
    const k = szum(0.03, fc, 3, obwiednia(0, 0.003, 0.03, 0.02, 1), ziarno + Math.round(s * 100));
    wmiksuj(glosik, k, s, 0.25);
  }
  // breath under the long note, for the hoarse edge of a real crow
  wmiksuj(glosik, szum(1.7, 1800, 1.2, obwiednia(0, 0.1, 1.7, 0.6, 1), ziarno + 99), 0.72, 0.05);
  return glosik;
}

function kogut() {
  const dlugosc = 10.0;
  const out = new Float64Array(Math.round(dlugosc * SR));
  wmiksuj(out, pianie(1.0, 11), 0.2);
  wmiksuj(out, pianie(1.04, 23), 3.55, 0.92);
  wmiksuj(out, pianie(0.97, 37), 6.9, 0.96);
  return out;
}

// ---- the cow -----------------------------------------------------------------------

function krowa() {
  const dl = 2.0;
  const f0 = krzywa([[0, 92], [0.25, 112], [0.7, 134], [1.3, 128], [1.75, 110], [2.0, 96]]);
  // "mmm" (nasal, closed) opening to "ooo"/"aoo" and closing again
  const otwarcie = krzywa([[0, 0], [0.35, 0.15], [0.7, 1], [1.4, 0.9], [1.85, 0.2], [2.0, 0]]);
  const wib = dryf(5, 0.0008);
  const glosnosc = obwiednia(0.0, 0.25, 1.98, 0.4, 1);
  const out = glos({
    dlugosc: dl,
    f0: (t) => f0(t) * (1 + 0.02 * Math.sin(2 * Math.PI * 4.8 * t) + 0.03 * wib()),
    glosnosc,
    formanty: (t) => {
      const o = otwarcie(t);
      return [
        [250, 120, 1.0 - 0.4 * o], // the nasal murmur
        [300 + 380 * o, 160 + 80 * o, 0.3 + 0.9 * o],
        [700 + 350 * o, 220, 0.15 + 0.5 * o],
        [2400, 400, 0.06 + 0.1 * o],
      ];
    },
    maksF: 4200,
    nachylenie: 1.1,
    szorstkosc: () => 0.2,
    ziarno: 3,
  });
  wmiksuj(out, szum(dl, 900, 0.8, (t) => glosnosc(t) * (0.3 + otwarcie(t)), 17), 0, 0.02);
  const cala = new Float64Array(Math.round(2.035 * SR));
  wmiksuj(cala, out, 0.03);
  return cala;
}

// ---- output ------------------------------------------------------------------------

/**
 * 16-bit stereo WAV, peak at -3 dBFS. The right channel is the left one a fraction of a
 * millisecond later and a touch quieter: a little width, and real stereo for lame.
 */
function wav(mono) {
  let szczyt = 0;
  for (const v of mono) szczyt = Math.max(szczyt, Math.abs(v));
  const skala = (0.708 * 32767) / szczyt;
  const opoznienie = 17; // samples, about 0.4 ms
  const n = mono.length;
  const buf = Buffer.alloc(44 + n * 4);
  buf.write('RIFF', 0);
  buf.writeUInt32LE(36 + n * 4, 4);
  buf.write('WAVEfmt ', 8);
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20);
  buf.writeUInt16LE(2, 22);
  buf.writeUInt32LE(SR, 24);
  buf.writeUInt32LE(SR * 4, 28);
  buf.writeUInt16LE(4, 32);
  buf.writeUInt16LE(16, 34);
  buf.write('data', 36);
  buf.writeUInt32LE(n * 4, 40);
  for (let i = 0; i < n; i++) {
    const l = mono[i] * skala;
    const p = (i >= opoznienie ? mono[i - opoznienie] : 0) * skala * 0.94;
    buf.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(l))), 44 + i * 4);
    buf.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(p))), 46 + i * 4);
  }
  return buf;
}

/** @param {number} n */
function synchsafe(n) {
  return Buffer.from([(n >> 21) & 0x7f, (n >> 14) & 0x7f, (n >> 7) & 0x7f, n & 0x7f]);
}

/** ID3v2.4 tag holding one TSSE text frame (ISO-8859-1 text), no padding. */
function tagId3(tekst) {
  const tresc = Buffer.concat([Buffer.from([0]), Buffer.from(tekst, 'latin1')]);
  const ramka = Buffer.concat([Buffer.from('TSSE'), synchsafe(tresc.length), Buffer.from([0, 0]), tresc]);
  return Buffer.concat([Buffer.from('ID3'), Buffer.from([4, 0, 0]), synchsafe(ramka.length), ramka]);
}

function zakoduj(nazwa, mono) {
  const tmp = mkdtempSync(join(tmpdir(), 'dzwieki-'));
  try {
    const wej = join(tmp, nazwa + '.wav');
    const wyj = join(tmp, nazwa + '.mp3');
    writeFileSync(wej, wav(mono));
    execFileSync('lame', [...LAME_ARGS, '--silent', wej, wyj]);
    const mp3 = readFileSync(wyj);
    if (mp3.subarray(0, 3).toString('latin1') === 'ID3' || mp3.subarray(-128, -125).toString('latin1') === 'TAG') {
      throw new Error('lame wrote a tag of its own; this script writes the only one');
    }
    const plik = Buffer.concat([tagId3(TSSE), mp3]);
    writeFileSync(join(TU, nazwa + '.mp3'), plik);
    console.log(`${nazwa}.mp3: ${plik.length} bytes`);
  } finally {
    rmSync(tmp, { recursive: true, force: true });
  }
}

zakoduj('kogut', kogut());
zakoduj('krowa', krowa());

