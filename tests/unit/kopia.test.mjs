// The backup file: what is written comes back whole, and a file that is not wholly
// right is refused with a Polish reason.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  zbudujKopie, czytajKopie, sprawdzRozmiar, opiszKopie, wartosciZKopii, BladKopii, GRANICE_KOPII, WERSJA, czyBase64,
} from '../../page/kopia/format.js';
import { wrogieKopie, wav } from '../wrogie.mjs';
import { MAKS_ZALEGLYCH } from '../../page/store/rekord.js';

const TERAZ = 1_760_000_000_000;
const GODZ = 3_600_000;
const bajty = (t) => new TextEncoder().encode(typeof t === 'string' ? t : JSON.stringify(t));

const WARTOSCI = {
  profile: [
    { nazwa: 'Główna', lvlG: 250, lvlB: 7, runy: { szybsze: true, plon: false }, planer: { uprawy: ['nawoz', 'runa'] } },
    { nazwa: 'Druga „x” <b>', lvlG: 1, lvlB: 0, runy: {} },
  ],
  aktywnyProfil: 1,
  eventowe: [{ n: 'Dynia', sek: 5400, pd: 12.5, cena: -3 }, { n: 'Len', sek: 60, pd: 1, cena: 0 }],
  dzwiekAlarmu: 'wlasny:abc-1/kura.ogg',
  alarmy: [{ nazwa: 'Pszenica', koniec: TERAZ + GODZ }, { nazwa: 'Burak', koniec: TERAZ - 5, powiadomiono: true }],
  zalegle: [],
};
const DZWIEK = { id: 'abc-1', nazwa: 'kura.ogg', typ: 'audio/ogg', bajty: new Uint8Array([0, 1, 2, 253, 254, 255, 79, 103]) };

/** A good backup as an object, for the bad ones to be made from. */
const dobra = () => JSON.parse(zbudujKopie(WARTOSCI, [DZWIEK], TERAZ));

test('a backup read back gives every value and sound it was written with', () => {
  const tekst = zbudujKopie(WARTOSCI, [DZWIEK], TERAZ);
  const r = JSON.parse(tekst);
  assert.equal(r.format, 'agrolik-kopia');
  assert.equal(r.wersja, WERSJA);
  assert.equal(r.zapisano, new Date(TERAZ).toISOString());
  const k = czytajKopie(bajty(tekst));
  assert.deepEqual(k.profile, WARTOSCI.profile);
  assert.equal(k.aktywnyProfil, 1);
  assert.deepEqual(k.eventowe, WARTOSCI.eventowe);
  assert.equal(k.dzwiek, WARTOSCI.dzwiekAlarmu);
  assert.deepEqual(k.alarmy, WARTOSCI.alarmy);
  assert.deepEqual(k.dzwieki, [DZWIEK]);
  assert.equal(opiszKopie(k), '2 profile, 2 rośliny eventowe, 2 alarmy, 1 własny dźwięk');
});

test('the summary names each count in its Polish form', () => {
  const n = (p, e, a, d) => opiszKopie({ profile: Array(p), eventowe: Array(e), alarmy: Array(a), dzwieki: Array(d) });
  assert.equal(n(3, 2, 4, 1), '3 profile, 2 rośliny eventowe, 4 alarmy, 1 własny dźwięk');
  assert.equal(n(1, 0, 5, 2), '1 profil, 0 roślin eventowych, 5 alarmów, 2 własne dźwięki');
  assert.equal(n(12, 1, 22, 10), '12 profili, 1 roślina eventowa, 22 alarmy, 10 własnych dźwięków');
});

test('loaded at a later time, alarms already due go to the missed-alarm note, once', () => {
  const k = czytajKopie(bajty(zbudujKopie(WARTOSCI, [], TERAZ)));
  const w = wartosciZKopii(k, TERAZ + 2 * GODZ, [{ nazwa: 'Burak', koniec: TERAZ - 5 }, { nazwa: 'Len', koniec: TERAZ - 9 * GODZ }]);
  assert.deepEqual(w.alarmy, []);
  assert.deepEqual(w.zalegle, [
    { nazwa: 'Len', koniec: TERAZ - 9 * GODZ }, { nazwa: 'Burak', koniec: TERAZ - 5 }, { nazwa: 'Pszenica', koniec: TERAZ + GODZ },
  ]);
  // Burak rang before the backup was written: it was not missed.
  const wczesniej = wartosciZKopii(k, TERAZ, []);
  assert.deepEqual(wczesniej.alarmy, [{ nazwa: 'Pszenica', koniec: TERAZ + GODZ }]);
  assert.deepEqual(wczesniej.zalegle, []);
  assert.deepEqual(wczesniej.profile, WARTOSCI.profile);
});

test('prototype-polluting keys are left out, never followed', () => {
  const tekst = zbudujKopie(WARTOSCI, [], TERAZ)
    .replace('"runy": {', '"runy": {"__proto__": {"x": true}, "constructor": true, ')
    .replace('"planer": {', '"planer": {"__proto__": ["zlo"], ');
  const k = czytajKopie(bajty(tekst));
  assert.deepEqual(k.profile[0].runy, { szybsze: true, plon: false });
  assert.deepEqual(k.profile[0].planer, { uprawy: ['nawoz', 'runa'] });
  assert.equal(Object.getPrototypeOf(k.profile[0].runy), Object.prototype);
  assert.equal(/** @type {any} */ ({}).x, undefined);
});

// Each bad file, and a piece of what the refusal must say.
const ZLE = [
  ['an empty file', new Uint8Array(0), /plik jest pusty/],
  ['a file over the bound, refused before it is read', { length: GRANICE_KOPII.plik + 1 }, /plik ma 70,1 MB, a kopia danych może mieć najwyżej 70 MB/],
  ['not UTF-8', new Uint8Array([0x7b, 0xff, 0x7d]), /nie jest tekstem UTF-8/],
  ['not JSON', bajty('{"format": "agrolik-kopia",'), /nie jest poprawnym plikiem JSON/],
  ['JSON of another kind', bajty([1, 2]), /to nie jest kopia danych Agrolika/],
  ['a later version', bajty({ ...dobra(), wersja: 2 }), /ma wersję 2, a ten program zna tylko wersję 1/],
  ['a version that is text', bajty({ ...dobra(), wersja: '1' }), /nieznana wersja kopii \("1"\)/],
  ['no profile', bajty({ ...dobra(), profile: [] }), /profile — kopia musi mieć co najmniej jeden profil/],
  ['a level as text', bajty({ ...dobra(), profile: [{ ...dobra().profile[0], lvlG: '300' }] }), /profile\[0\]\.lvlG — oczekiwano liczby, jest "300"/],
  ['a rune that is no flag', bajty({ ...dobra(), profile: [{ nazwa: 'A', lvlG: 1, lvlB: 1, runy: { r: 1 } }] }), /profile\[0\]\.runy\.r — oczekiwano true albo false/],
  ['a number beyond any game', bajty({ ...dobra(), eventowe: [{ n: 'D', sek: 1e300, pd: 1, cena: 1 }] }), /eventowe\[0\]\.sek — liczba 1e\+300 jest poza zakresem/],
  ['four event plants', bajty({ ...dobra(), eventowe: Array(4).fill({ n: 'D', sek: 1, pd: 1, cena: 1 }) }), /eventowe — lista ma 4 pozycji, a może mieć najwyżej 3/],
  ['an active profile out of range', bajty({ ...dobra(), aktywnyProfil: 2 }), /aktywnyProfil — oczekiwano numeru profilu od 0 do 1, jest 2/],
  ['an alarm without a time', bajty({ ...dobra(), alarmy: [{ nazwa: 'P', koniec: 'jutro' }] }), /alarmy\[0\]\.koniec — oczekiwano czasu/],
  ['10,000 alarms', bajty({ ...dobra(), alarmy: Array(10_000).fill({ nazwa: 'P', koniec: TERAZ }) }), /alarmy — lista ma 10\s000 pozycji, a może mieć najwyżej 1000/],
  ['a name of 1 MB', bajty({ ...dobra(), profile: [{ nazwa: 'x'.repeat(1 << 20), lvlG: 1, lvlB: 1, runy: {} }] }), /profile\[0\]\.nazwa — tekst ma 1\s048\s576 znaków, a może mieć najwyżej 1000/],
  ['a key of 1 MB', bajty({ ...dobra(), profile: [{ nazwa: 'A', lvlG: 1, lvlB: 1, runy: { ['k'.repeat(1 << 20)]: true } }] }), /klucz "k{40}…" — tekst ma 1\s048\s576 znaków/],
  ['eleven sounds', bajty({ ...dobra(), dzwieki: Array(11).fill(dobra().dzwieki[0]) }), /dzwieki — lista ma 11 pozycji, a może mieć najwyżej 10/],
  ['a sound that is no base64', bajty({ ...dobra(), dzwieki: [{ ...dobra().dzwieki[0], dane: 'ab$=' }] }), /dane dźwięku nie są poprawnym tekstem base64/],
  ['a sound id that could be a path', bajty({ ...dobra(), dzwieki: [{ ...dobra().dzwieki[0], id: '../x' }] }), /dzwieki\[0\]\.id — dozwolone są tylko/],
  ['a sound over 5 MB', bajty({ ...dobra(), dzwieki: [{ ...dobra().dzwieki[0], dane: Buffer.alloc(5 * 1024 * 1024 + 3).toString('base64') }] }), /dzwieki\[0\]\.dane — dźwięk ma 5,1 MB, a może mieć najwyżej 5 MB\.$/],
  ['base64 with a letter out of place', bajty({ ...dobra(), dzwieki: [{ ...dobra().dzwieki[0], dane: 'AAA=AAAA' }] }), /dane dźwięku nie są poprawnym tekstem base64/],
  ['base64 cut short', bajty({ ...dobra(), dzwieki: [{ ...dobra().dzwieki[0], dane: 'AAAAA' }] }), /dane dźwięku nie są poprawnym tekstem base64/],
  ['50 MB of data beside the sounds', bajty({ ...dobra(), zapas: ' '.repeat(50 * 1024 * 1024) }), /dane poza dźwiękami mają 50,1 MB, a mogą mieć najwyżej 2 MB/],
  ['a quoted value cannot turn the message around', bajty({ ...dobra(), wersja: '\u202Ex\n\nWczytano' }), /\("\\u202Ex\\n\\nWczytano"\)/],
];

test('bad files are refused, each with its reason in Polish', () => {
  for (const [opis, plik, powod] of ZLE) {
    // A file over the bound stands in as its size only: it is refused before any byte is read.
    const czytaj = plik instanceof Uint8Array ? () => czytajKopie(plik) : () => sprawdzRozmiar(plik.length);
    assert.throws(czytaj, (e) => {
      assert.ok(e instanceof BladKopii, opis);
      assert.match(e.message, /^Kopia nie została wczytana: /, opis);
      assert.match(e.message, powod, opis);
      return true;
    }, opis);
  }
});

test('base64 of any length is checked in one pass: what the program writes, it reads', () => {
  const duzy = Buffer.from(wav(4 * 1024 * 1024 + 1)).toString('base64');
  assert.equal(czyBase64(duzy), true);
  for (const zly of [`${duzy}=`, `${duzy.slice(0, -4)}A=A=`, `${duzy.slice(0, -1)}-`, 'ąąąą']) assert.equal(czyBase64(zly), false);
  const k = czytajKopie(bajty(zbudujKopie(WARTOSCI, [{ ...DZWIEK, bajty: wav(4 * 1024 * 1024) }], TERAZ)));
  assert.equal(k.dzwieki[0].bajty.length, 4 * 1024 * 1024);
  assert.equal(k.dzwiek, WARTOSCI.dzwiekAlarmu);
});

test('the hostile backups of tests/wrogie.mjs: each refused with its reason, or read', async () => {
  for (const w of wrogieKopie(TERAZ)) {
    if (w.duzy) continue;
    const plik = await w.bajty();
    if (w.powod) {
      assert.throws(() => czytajKopie(plik), (e) => e instanceof BladKopii && w.powod.test(e.message.replace(/^Kopia nie została wczytana: /, '')), w.nazwa);
    } else assert.doesNotThrow(() => czytajKopie(plik), w.nazwa);
  }
});

test('passed alarms from a backup loaded again and again join the note once each, and the note stays bounded', () => {
  const minione = Array.from({ length: 1000 }, (_, i) => ({ nazwa: `M${i}`, koniec: TERAZ - 2 * GODZ - i }));
  const k = czytajKopie(bajty(zbudujKopie({ ...WARTOSCI, alarmy: minione }, [], TERAZ)));
  let zalegle = [];
  for (let i = 0; i < 5; i++) zalegle = wartosciZKopii(k, TERAZ, zalegle).zalegle;
  assert.equal(zalegle.length, MAKS_ZALEGLYCH);
  assert.deepEqual(zalegle.at(-1), { nazwa: 'M0', koniec: TERAZ - 2 * GODZ });
});
