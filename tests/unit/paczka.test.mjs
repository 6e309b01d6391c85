// A catalog package from the player: what is taken, what is skipped and counted, and what
// refuses the whole file — without ever inflating more than an entry declares, and with
// every refusal in Polish.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { zipSync, strToU8 } from 'fflate';
import { czytajPaczke, BladPaczki, LIMITY, opiszWczytanie, zlozIkony, tekstWPorcjach, czytajPorcjami } from '../../page/catalog/paczka.js';
import { SCIEZKA_KATALOGU } from '../../page/build/katalog.mjs';
import { wrogiePliki, PNG } from '../wrogie.mjs';

const TEKST = readFileSync(SCIEZKA_KATALOGU, 'utf8');
const WZOR = JSON.parse(TEKST);

/** @param {string} name @param {Uint8Array|string} dane */
const plik = (name, dane) => {
  const b = typeof dane === 'string' ? strToU8(dane) : dane;
  return { name, size: b.length, arrayBuffer: async () => b.slice().buffer };
};
/** @param {Record<string, Uint8Array|string>} wpisy */
const zip = (wpisy) => zipSync(Object.fromEntries(Object.entries(wpisy).map(([k, v]) => [k, typeof v === 'string' ? strToU8(v) : v])));
const czytaj = (p) => czytajPaczke(p, { przerwa: async () => {} });
/** @param {Promise<unknown>} obietnica @param {RegExp} wzor */
const odrzuca = (obietnica, wzor) => assert.rejects(obietnica, (e) => e instanceof BladPaczki && wzor.test(e.message));

test('a bare catalog file and a zip with its pictures are both taken, the rest skipped and counted', async () => {
  const goly = await czytaj(plik('moj.json', TEKST));
  assert.equal(goly.katalog.pozycje.length, 11);
  // Kept as written anew, compactly.
  assert.equal(goly.tekst, JSON.stringify(WZOR));
  assert.equal(goly.ikony.size, 0);

  const paczka = await czytaj(plik('pelny.zip', zip({
    'katalog.json': TEKST,
    'ikony/wheat.png': PNG,
    'ikony/cuca.png': PNG,
    'ikony/nieznany_id.png': PNG,
    'ikony/ananas.png': 'to nie jest obrazek',
    'ikony/pigeon_upgrade_1.png': PNG.slice(0, 60),
    'ikony/': new Uint8Array(0),
    'CZYTAJ.txt': 'opis',
    'ikony/wheat.gif': PNG,
    '../katalog.json': TEKST,
    'ikony/../../etc/passwd': 'x',
    '/ikony/wheat.png': PNG,
  })));
  assert.deepEqual([...paczka.ikony.keys()].sort(), ['cuca', 'wheat']);
  assert.deepEqual(paczka.ikony.get('wheat'), PNG);
  assert.deepEqual(paczka.pominiete, { inne: 2, nieobrazki: 1, obceNazwy: 1, niebezpieczne: 3, powtorzone: 0, uszkodzone: 1, zaDuze: 0 });
  assert.deepEqual(paczka.ostrzezenia, []);
});

test('values beyond today\'s game are taken with warnings', async () => {
  const k = structuredClone(WZOR);
  k.pozycje[9].lvl = 320;
  const p = await czytaj(plik('nowszy.json', JSON.stringify(k)));
  assert.equal(p.katalog.pozycje[9].lvl, 320);
  assert.match(p.ostrzezenia[0], /^pozycje\[9\]\.lvl: 320 przekracza 300/);
});

test('each kind of bad package is refused with the reason the player needs', async () => {
  const zepsuty = structuredClone(WZOR);
  zepsuty.pozycje[7].lvl = 'wysoki';
  zepsuty.pozycje[8].pole = '3x3';
  zepsuty.pozycje[9].evt = 2;
  const wiele = structuredClone(WZOR);
  for (const p of wiele.pozycje) p.kolor = 'x';
  /** @type {[string, ReturnType<typeof plik>, RegExp][]} */
  const przypadki = [
    ['not JSON', plik('a.json', '{"meta": '), /nie jest poprawnym plikiem JSON/],
    ['not text', plik('a.json', new Uint8Array([0x7b, 0xc3, 0x28, 0x7d])), /nie jest tekstem UTF-8/],
    ['an array instead of the catalog', plik('a.json', '[1, 2]'), /1 błąd.*\n\(całość\): musi być obiektem/],
    ['bad records, counted and the first ones named', plik('a.json', JSON.stringify(zepsuty)),
      /^Katalog ma 3 błędy i nie został wczytany:\npozycje\[7\]\.lvl: musi być liczbą całkowitą, a jest "wysoki"\npozycje\[8\]\.pole: musi być jednym z/],
    ['many problems: only the first few shown', plik('a.json', JSON.stringify(wiele)), /ma 11 błędów[^]*pozycje\[4\]\.kolor[^]*… i 6 kolejnych$/],
    ['a .zip that is no archive', plik('a.zip', TEKST), /nie jest archiwum zip/],
    ['a damaged archive', plik('a.zip', zip({ 'katalog.json': TEKST }).slice(0, 60)), /uszkodzone/],
    ['an archive without the catalog', plik('a.zip', zip({ 'ikony/wheat.png': PNG })), /nie ma pliku katalog\.json/],
    ['the catalog only in a folder', plik('a.zip', zip({ 'pelny/katalog.json': TEKST })), /nie ma pliku katalog\.json/],
    ['a bad catalog inside the archive', plik('a.zip', zip({ 'katalog.json': JSON.stringify(zepsuty) })), /Katalog ma 3 błędy/],
    ['too many entries', plik('a.zip', zip(Object.fromEntries(Array.from({ length: LIMITY.wpisy + 1 }, (_, i) => [`x${i}`, ''])))), /więcej niż 10\s000 wpisów/],
    ['too big a file', { name: 'a.zip', size: LIMITY.spakowany + 1, arrayBuffer: async () => { throw new Error('never read'); } }, /najwyżej 100 MB/],
    ['a file that cannot be read', { name: 'a.json', size: 10, arrayBuffer: async () => { throw new DOMException('The requested file could not be read', 'NotReadableError'); } }, /^Nie udało się odczytać pliku/],
  ];
  for (const [opis, p, wzor] of przypadki) await odrzuca(czytaj(p), wzor).catch((e) => { throw new Error(`${opis}: ${e.message}`); });
});

test('a zip bomb is refused on its declared sizes, and a lying entry yields no more than it declared', async () => {
  // 101 entries of 1 MB of zeros each: about 100 KB packed, over 100 MB declared.
  const mega = new Uint8Array(1024 * 1024);
  const bomba = zipSync(Object.fromEntries([['katalog.json', strToU8(TEKST)], ...Array.from({ length: 101 }, (_, i) => [`ikony/wheat${i}.png`, mega])]));
  assert.ok(bomba.length < 2 * 1024 * 1024);
  let ileSpisow = 0;
  await odrzuca(czytajPaczke(plik('bomba.zip', bomba), { przerwa: async () => {}, postep: (e) => { if (e === 'katalog' || e === 'obrazki') ileSpisow++; } }), /ponad 100 MB/);
  assert.equal(ileSpisow, 0, 'nothing was inflated');

  // One entry that says it holds 29 bytes but inflates to 8 MB: the header's sizes are
  // rewritten after packing (local header and central directory alike).
  const duzy = new Uint8Array(8 * 1024 * 1024);
  duzy.set(PNG);
  const klamca = zipSync({ 'katalog.json': strToU8(TEKST), 'ikony/wheat.png': duzy });
  const widok = new DataView(klamca.buffer);
  for (let i = 0; i < klamca.length - 4; i++) {
    const sygnatura = widok.getUint32(i, true);
    if (sygnatura === 0x04034b50 && String.fromCharCode(...klamca.subarray(i + 30, i + 45)) === 'ikony/wheat.png') widok.setUint32(i + 22, PNG.length, true);
    if (sygnatura === 0x02014b50 && String.fromCharCode(...klamca.subarray(i + 46, i + 61)) === 'ikony/wheat.png') widok.setUint32(i + 24, PNG.length, true);
  }
  const p = await czytaj(plik('klamca.zip', klamca));
  assert.equal(p.ikony.size, 0);
  assert.equal(p.pominiete.uszkodzone, 1);
});

test('every hostile file is refused or trimmed with its reason in Polish, the size limit named when it is the reason', async () => {
  for (const w of wrogiePliki()) {
    const p = plik(w.nazwa, w.bajty());
    const przed = Date.now();
    let komunikat;
    try {
      komunikat = opiszWczytanie(await czytaj(p));
      assert.ok(w.przyjety, `${w.nazwa}: taken`);
    } catch (e) {
      assert.ok(e instanceof BladPaczki, `${w.nazwa}: ${e}`);
      komunikat = e.message;
      assert.ok(!w.przyjety, `${w.nazwa}: refused: ${komunikat}`);
    }
    assert.match(komunikat, w.wzor, w.nazwa);
    // No word of the engine or the libraries' English gets through.
    assert.doesNotMatch(komunikat, /Error|Unexpected|invalid|token|position|JSON\.parse|zip data/, w.nazwa);
    // Refused or taken at once, whatever the file would make (a generous bound for a busy machine).
    assert.ok(Date.now() - przed < 5000, `${w.nazwa}: ${Date.now() - przed} ms`);
  }
});

test('a catalog followed by white space is kept written anew, and the one with a long id has it quoted short', async () => {
  const p = await czytaj(plik('spacje.json', `${TEKST}${' '.repeat(1024 * 1024)}`));
  assert.equal(p.tekst, JSON.stringify(WZOR));
  const k = structuredClone(WZOR);
  k.pozycje[9].id = 'x'.repeat(150);
  const dlugi = await czytaj(plik('id.json', JSON.stringify(k)));
  assert.deepEqual(dlugi.ostrzezenia, [`pozycje[9].id: "${'x'.repeat(40)}…" ma 150 znaków, więcej niż każdy identyfikator dzisiejszej gry (38)`]);
});

test('the same picture under several ids is stored once; the file name is kept as it is shown', async () => {
  const inny = PNG.slice();
  inny[PNG.length - 13] ^= 1; // in the end chunk's CRC: another file, and a damaged one
  const p = await czytaj(plik('paczka\u202Egpj.zip', zip({ 'katalog.json': TEKST, 'ikony/wheat.png': PNG, 'ikony/cuca.png': PNG, 'ikony/ananas.png': inny })));
  assert.equal(p.nazwa, 'paczka\\u202Egpj.zip');
  assert.equal(p.ileIkon, 2);
  assert.equal(p.ikony.get('wheat'), p.ikony.get('cuca'));
  const { obrazki, spis } = zlozIkony(p.ikony);
  assert.equal(obrazki.size, PNG.length);
  assert.deepEqual(JSON.parse(spis), [['wheat', 0, PNG.length], ['cuca', 0, PNG.length]]);
  assert.deepEqual(new Uint8Array(await obrazki.arrayBuffer()), PNG);
});

test('the stored text is the catalog written compactly, and read back a portion at a time gives the same catalog', async () => {
  const k = structuredClone(WZOR);
  k.meta.zrodlo = 'z "cudzysłowem" i ,"pozycje":[ w środku';
  for (let i = 0; i < 4000; i++) k.pozycje.push({ ...WZOR.pozycje[10], n: `Syntetyczna ${i}`, sklad: undefined });
  const { tekst, granice } = tekstWPorcjach(k);
  assert.equal(tekst, JSON.stringify(k));
  assert.ok(granice.length > 2, 'more than one portion');
  let przerwy = 0;
  assert.deepEqual(await czytajPorcjami(tekst, granice, async () => { przerwy++; }), JSON.parse(tekst));
  assert.equal(przerwy, granice.length - 2);
  // Places that do not fit the text (an older record has none): the whole text at once.
  for (const zle of [undefined, [5, 3], granice.map((g) => g + 1), 'x']) assert.deepEqual(await czytajPorcjami(tekst, zle, async () => {}), JSON.parse(tekst));
});
