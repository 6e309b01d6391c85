// The two alarm sounds as the webview's media stacks expect them: MPEG-1 Layer III at a
// constant 128 kbit/s, 44.1 kHz, joint stereo in every frame, an ID3v2.4 tag holding only
// the encoder-settings frame, and no ID3v1 tag at the end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const KATALOG = join(import.meta.dirname, '../../assets/dzwieki');

/** @param {Buffer} b @param {number} o */
const synchsafe = (b, o) => (b[o] << 21) | (b[o + 1] << 14) | (b[o + 2] << 7) | b[o + 3];

/** @param {Buffer} b */
function czytajTag(b) {
  assert.equal(b.subarray(0, 3).toString('latin1'), 'ID3');
  assert.equal(b[3], 4, 'ID3v2 major version');
  assert.equal(b[4], 0, 'ID3v2 revision');
  assert.equal(b[5], 0, 'no unsynchronisation, extended header, footer or experimental flag');
  const koniec = 10 + synchsafe(b, 6);
  /** @type {{id: string, tekst: string}[]} */
  const ramki = [];
  let o = 10;
  while (o + 10 <= koniec && b[o] !== 0) {
    const id = b.subarray(o, o + 4).toString('latin1');
    const rozmiar = synchsafe(b, o + 4);
    const tresc = b.subarray(o + 10, o + 10 + rozmiar);
    const tekst = tresc[0] === 3 ? tresc.subarray(1).toString('utf8') : tresc.subarray(1).toString('latin1');
    ramki.push({ id, tekst: tekst.replace(/\0+$/, '') });
    o += 10 + rozmiar;
  }
  return { koniec, ramki };
}

/** Walks the MPEG frame headers from `od` to the end; every byte must belong to a frame. */
function czytajRamki(/** @type {Buffer} */ b, /** @type {number} */ od) {
  const BITRATY = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
  /** @type {{wersja: number, warstwa: number, kbps: number, hz: number, tryb: number}[]} */
  const ramki = [];
  let o = od;
  while (o < b.length) {
    assert.ok(o + 4 <= b.length, `truncated header at ${o}`);
    assert.ok(b[o] === 0xff && (b[o + 1] & 0xe0) === 0xe0, `no frame sync at byte ${o}`);
    const wersja = (b[o + 1] >> 3) & 3; // 3 = MPEG-1
    const warstwa = (b[o + 1] >> 1) & 3; // 1 = Layer III
    const kbps = BITRATY[b[o + 2] >> 4];
    const hz = [44100, 48000, 32000, 0][(b[o + 2] >> 2) & 3];
    const wypelnienie = (b[o + 2] >> 1) & 1;
    const tryb = b[o + 3] >> 6; // 1 = joint stereo
    ramki.push({ wersja, warstwa, kbps, hz, tryb });
    assert.ok(kbps && hz, `bad header at ${o}`);
    o += Math.floor((144000 * kbps) / hz) + wypelnienie;
  }
  assert.equal(o, b.length, 'the last frame ends exactly at the end of the file');
  return ramki;
}

const PLIKI = [
  ['kogut.mp3', 10.1],
  ['krowa.mp3', 2.1],
];

for (const [plik, sekundy] of PLIKI) {
  test(`${plik}: tag, frames and length`, () => {
    const b = readFileSync(join(KATALOG, /** @type {string} */ (plik)));
    assert.notEqual(b.subarray(-128, -125).toString('latin1'), 'TAG', 'an ID3v1 trailer');
    const tag = czytajTag(b);
    assert.deepEqual(tag.ramki.map((r) => r.id), ['TSSE']);
    assert.match(tag.ramki[0].tekst, /^LAME .*128/);
    const ramki = czytajRamki(b, tag.koniec);
    for (const [i, r] of ramki.entries()) {
      assert.deepEqual(r, { wersja: 3, warstwa: 1, kbps: 128, hz: 44100, tryb: 1 }, `frame ${i}`);
    }
    const dlugosc = (ramki.length * 1152) / 44100;
    assert.ok(Math.abs(dlugosc - /** @type {number} */ (sekundy)) < 0.1, `${plik} lasts ${dlugosc.toFixed(3)} s`);
    console.log(`${plik}: ${b.length} bytes, ${ramki.length} frames, ${dlugosc.toFixed(3)} s`);
  });
}
