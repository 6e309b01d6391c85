// Reading the item pictures into the icon table at build time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, mkdirSync, rmSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { wczytajIkony, sprawdzPng, SCIEZKA_IKON, rozlozIkony, zapiszIkony } from '../../page/build/ikony.mjs';
import { SCIEZKA_KATALOGU } from '../../page/build/katalog.mjs';
import { zakodujPng } from '../../bench/png.mjs';

const png = (w, h) => zakodujPng(w, h, new Uint8Array(w * h * 4).fill(200));

function folder(t) {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-ikony-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

test('the shipped pictures cover every shipped id but cuca, which is left without one', () => {
  const ikony = wczytajIkony(SCIEZKA_IKON);
  const idy = JSON.parse(readFileSync(SCIEZKA_KATALOGU, 'utf8')).pozycje.map((p) => p.id).filter(Boolean);
  assert.deepEqual([...ikony.keys()].sort(), idy.filter((id) => id !== 'cuca').sort());
  for (const b64 of ikony.values()) assert.equal(sprawdzPng(Buffer.from(b64, 'base64')), '');
});

test('pictures are read by exact id, Base64 round-trips, sources and other files are left alone', (t) => {
  const dir = folder(t);
  const a = png(60, 45);
  writeFileSync(join(dir, 'Wheat_2.png'), a);
  writeFileSync(join(dir, 'abc.png'), png(16, 16));
  writeFileSync(join(dir, 'README.txt'), 'x');
  mkdirSync(join(dir, 'src'));
  writeFileSync(join(dir, 'src', 'zle-imie.png'), 'not even a png');
  const ikony = wczytajIkony(dir);
  assert.deepEqual([...ikony.keys()], ['Wheat_2', 'abc']);
  assert.deepEqual(Buffer.from(ikony.get('Wheat_2'), 'base64'), a);
  assert.match(ikony.get('abc'), /^[A-Za-z0-9+/]+={0,2}$/);
  assert.equal(wczytajIkony(folder(t)).size, 0, 'an empty folder is a catalog without pictures');
});

test('a bad picture or name stops the build with the file named', (t) => {
  const ihdr = png(20, 20);
  const rgb = Buffer.from(ihdr);
  rgb[25] = 2;
  const przypadki = [
    ['a-b.png', png(20, 20), 'the name must be <id>.png'],
    ['ab.png', png(20, 20), 'the name must be <id>.png'],
    ['wheat.PNG', png(20, 20), 'the name must be <id>.png'],
    ['wheat.png', Buffer.from('GIF89a....................................'), 'bad signature'],
    ['wheat.png', rgb, 'must be 8-bit RGBA'],
    ['wheat.png', png(85, 20), 'size 85×20 outside'],
    ['wheat.png', png(20, 74), 'size 20×74 outside'],
    ['wheat.png', png(15, 20), 'size 15×20 outside'],
  ];
  for (const [nazwa, dane, co] of przypadki) {
    const dir = folder(t);
    writeFileSync(join(dir, nazwa), dane);
    writeFileSync(join(dir, 'dobra.png'), png(20, 20));
    assert.throws(() => wczytajIkony(dir), (e) => e.message.startsWith(join(dir, nazwa) + ': ') && e.message.includes(co), `${nazwa}: ${co}`);
  }
  assert.throws(() => wczytajIkony(join(tmpdir(), 'agrolik-nie-ma-takiego')), /agrolik-nie-ma-takiego: cannot read the icon folder/);
});

test('the environment names the folder when no path is given', (t) => {
  const dir = folder(t);
  writeFileSync(join(dir, 'jedyna.png'), png(30, 30));
  const stare = process.env.AGROLIK_IKONY;
  t.after(() => { if (stare === undefined) delete process.env.AGROLIK_IKONY; else process.env.AGROLIK_IKONY = stare; });
  process.env.AGROLIK_IKONY = dir;
  assert.deepEqual([...wczytajIkony().keys()], ['jedyna']);
});

test('pictures become files beside the page: one per distinct picture, stale ones removed', (t) => {
  const a = png(20, 20), b = png(30, 16);
  const { spis, pliki } = rozlozIkony(new Map([['kura', a.toString('base64')], ['chicken', a.toString('base64')], ['wheat', b.toString('base64')]]));
  assert.deepEqual(spis, [['chicken', 'chicken'], ['kura', 'chicken'], ['wheat', 'wheat']]);
  assert.deepEqual([...pliki.keys()], ['chicken', 'wheat']);

  const dir = folder(t);
  writeFileSync(join(dir, 'stary.png'), a);
  writeFileSync(join(dir, 'wheat.png'), b);
  writeFileSync(join(dir, 'notatka.txt'), 'x');
  const czas = statSync(join(dir, 'wheat.png')).mtimeMs;
  zapiszIkony(pliki, dir);
  assert.deepEqual(readdirSync(dir).sort(), ['chicken.png', 'notatka.txt', 'wheat.png']);
  assert.deepEqual(readFileSync(join(dir, 'chicken.png')), a);
  assert.equal(statSync(join(dir, 'wheat.png')).mtimeMs, czas, 'unchanged bytes keep the file as it was');
});
