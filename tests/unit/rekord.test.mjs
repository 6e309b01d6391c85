// Reading and writing the settings record: what comes back from any stored text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  odczytajRekord, odczytajCaly, zbudujRekord, wartosciDomyslne, NAJPOZNIEJSZY_TERMIN, MAKS_ZALEGLYCH,
} from '../../page/store/rekord.js';
import { MAKS_NAZWY } from '../../page/nazwy.js';

const TERAZ = 1_760_000_000_000;
const MIN = 60_000;

const DOMYSLNY_TEKST =
  '{"profile":[{"nazwa":"Farma nr 1","lvlG":300,"lvlB":12,"runy":{}}],"aktywnyProfil":0,' +
  '"eventowe":[],"dzwiek":"dzwieki/kogut.mp3","alarmy":[]}';

const farma = (nazwa, lvlG = 300, lvlB = 12, runy = {}) => ({ nazwa, lvlG, lvlB, runy });
const rekord = (o) => JSON.stringify(o);
const DWIE = { profile: [farma('A'), farma('B')], aktywnyProfil: 0 };

test('the defaults write exactly the record a first start stores', () => {
  assert.equal(zbudujRekord(wartosciDomyslne()), DOMYSLNY_TEKST);
  assert.deepEqual(odczytajRekord(DOMYSLNY_TEKST, TERAZ), wartosciDomyslne());
});

test('a full record survives writing and reading unchanged', () => {
  const w = {
    profile: [farma('Główna', 250, 7, { szybsze: true, plon: false }), farma('Druga <b>"x"</b>', 1, 0)],
    aktywnyProfil: 1,
    eventowe: [{ n: 'Dynia', sek: 5400, pd: 12.5, cena: -3 }],
    dzwiekAlarmu: '',
    alarmy: [{ nazwa: 'Pszenica', koniec: TERAZ + 2 }, { nazwa: 'Kukurydza', koniec: TERAZ - MIN, powiadomiono: true }],
    zalegle: [{ nazwa: 'Burak <i>', koniec: TERAZ - 5 * 60 * MIN }, { nazwa: 'Len', koniec: TERAZ - 2 * 60 * MIN }],
    dzwonPoZamknieciu: false,
  };
  const tekst = zbudujRekord(w, 41);
  // The members of today's record come first and as they were; the note, the setting
  // turned off and the write counter are added after them, so a page that knows nothing
  // of them reads it as before.
  assert.deepEqual(Object.keys(JSON.parse(tekst)),
    ['profile', 'aktywnyProfil', 'eventowe', 'dzwiek', 'alarmy', 'zalegle', 'dzwonPoZamknieciu', 'rew']);
  assert.ok(tekst.startsWith(zbudujRekord({ ...w, zalegle: [], dzwonPoZamknieciu: true }).slice(0, -1) + ','));
  assert.deepEqual(odczytajRekord(tekst, TERAZ), w);
  assert.deepEqual(odczytajCaly(tekst), { w, rew: 41, wymiana: 0 });
});

test('reading at start-up: alarms due over an hour ago leave the list; the never fired ones join the note, once', () => {
  const tekst = rekord({
    alarmy: [
      { nazwa: 'fired long ago', koniec: TERAZ - 3 * 60 * MIN, powiadomiono: true },
      { nazwa: 'missed', koniec: TERAZ - 2 * 60 * MIN },
      { nazwa: 'noted earlier', koniec: TERAZ - 9 * 60 * MIN },
      { nazwa: 'still counts', koniec: TERAZ - 59 * MIN },
    ],
    zalegle: [{ nazwa: 'noted earlier', koniec: TERAZ - 9 * 60 * MIN }, { nazwa: 'older note', koniec: TERAZ - 30 * 60 * MIN }],
  });
  const w = odczytajRekord(tekst, TERAZ);
  assert.deepEqual(w.alarmy, [{ nazwa: 'still counts', koniec: TERAZ - 59 * MIN }]);
  assert.deepEqual(w.zalegle.map((z) => z.nazwa), ['older note', 'noted earlier', 'missed']);
  // Read as it stands (another tab's save while this one runs), nothing moves.
  assert.equal(odczytajCaly(tekst).w.alarmy.length, 4);
  assert.equal(odczytajCaly(tekst).w.zalegle.length, 2);
});

test('powiadomiono is written only once the alarm has fired', () => {
  const w = { ...wartosciDomyslne(), alarmy: [{ nazwa: 'a', koniec: 1, powiadomiono: false }, { nazwa: 'b', koniec: 2, powiadomiono: true }] };
  assert.deepEqual(JSON.parse(zbudujRekord(w)).alarmy, [{ nazwa: 'a', koniec: 1 }, { nazwa: 'b', koniec: 2, powiadomiono: true }]);
});

// Each row: stored text, then the parts of the result that it decides.
const PRZYPADKI = [
  ['no record at all', null, {}],
  ['empty text', '', {}],
  ['invalid JSON', '{"profile":[', {}],
  ['JSON null', 'null', {}],
  ['a bare number', '42', {}],
  ['a list at the top', '[{"nazwa":"x"}]', {}],
  ['a string at the top', '"ag2"', {}],
  ['older flat record', rekord({ lvlG: 250, lvlB: 0 }), { profile: [farma('Farma nr 1', 250, 12)] }],
  ['older flat record without bananas', rekord({ lvlG: 40 }), { profile: [farma('Farma nr 1', 40, 12)] }],
  ['older flat record with bananas', rekord({ lvlG: 40, lvlB: 5 }), { profile: [farma('Farma nr 1', 40, 5)] }],
  ['older flat record with level 0', rekord({ lvlG: 0, lvlB: 5 }), {}],
  ['older flat record with the level as text', rekord({ lvlG: '250' }), {}],
  ['empty profile list beside a flat level', rekord({ profile: [], lvlG: 77 }), { profile: [farma('Farma nr 1', 77, 12)] }],
  ['older flat record still brings its other members', rekord({ lvlG: 9, eventowe: [{ n: 'E', sek: 60, pd: 1, cena: 2 }], dzwiek: '' }),
    { profile: [farma('Farma nr 1', 9, 12)], eventowe: [{ n: 'E', sek: 60, pd: 1, cena: 2 }], dzwiekAlarmu: '' }],
  ['profile without runes', rekord({ profile: [{ nazwa: 'A', lvlG: 5, lvlB: 1 }] }), { profile: [farma('A', 5, 1)] }],
  ['missing active index', rekord({ profile: [farma('A'), farma('B')] }), { profile: [farma('A'), farma('B')], aktywnyProfil: 0 }],
  ['active index past the end', rekord({ profile: [farma('A'), farma('B')], aktywnyProfil: 2 }), DWIE],
  ['negative active index', rekord({ profile: [farma('A'), farma('B')], aktywnyProfil: -1 }), DWIE],
  ['fractional active index', rekord({ profile: [farma('A'), farma('B')], aktywnyProfil: 0.5 }), DWIE],
  ['active index as text', rekord({ profile: [farma('A'), farma('B')], aktywnyProfil: '1' }), DWIE],
  ['profiles that are not objects are skipped and the active one follows its profile',
    rekord({ profile: [7, null, 'x', farma('A'), [], farma('B')], aktywnyProfil: 5 }),
    { profile: [farma('A'), farma('B')], aktywnyProfil: 1 }],
  ['active index on a skipped entry', rekord({ profile: [farma('A'), 'x', farma('B')], aktywnyProfil: 1 }),
    { profile: [farma('A'), farma('B')], aktywnyProfil: 0 }],
  ['only unusable profiles: the default stays', rekord({ profile: [1, 'a', null] }), {}],
  ['only unusable profiles beside a flat level', rekord({ profile: [false], lvlG: 12 }), { profile: [farma('Farma nr 1', 12, 12)] }],
  ['profile list that is not a list', rekord({ profile: { nazwa: 'A' }, aktywnyProfil: 0 }), {}],
  ['wrongly typed profile fields take the start values',
    rekord({ profile: [{ nazwa: 5, lvlG: '250', lvlB: null, runy: [true] }] }), { profile: [farma('', 300, 12)] }],
  ['runes keep only true and false', rekord({ profile: [{ nazwa: 'A', lvlG: 1, lvlB: 0, runy: { a: true, b: false, c: 1, d: 'true', e: null, f: {} } }] }),
    { profile: [farma('A', 1, 0, { a: true, b: false })] }],
  ['huge and tiny numbers are numbers', rekord({ profile: [farma('A', 1e308, -5e-324)] }), { profile: [farma('A', 1e308, -5e-324)] }],
  ['numbers too big for a double', '{"profile":[{"nazwa":"A","lvlG":1e400,"lvlB":-1e999,"runy":{}}]}', { profile: [farma('A', 300, 12)] }],
  ['five event plants give three', rekord({ eventowe: [1, 2, 3, 4, 5].map((i) => ({ n: `E${i}`, sek: i, pd: i, cena: i })) }),
    { eventowe: [1, 2, 3].map((i) => ({ n: `E${i}`, sek: i, pd: i, cena: i })) }],
  ['event plants that are not objects are skipped before the limit',
    rekord({ eventowe: [null, { n: 'A' }, 'x', { n: 'B', sek: '60', pd: NaN }, { n: 'C' }, { n: 'D' }] }),
    { eventowe: [{ n: 'A', sek: 0, pd: 0, cena: 0 }, { n: 'B', sek: 0, pd: 0, cena: 0 }, { n: 'C', sek: 0, pd: 0, cena: 0 }] }],
  ['event list that is not a list', rekord({ eventowe: { n: 'A' } }), {}],
  ['sound turned off', rekord({ dzwiek: '' }), { dzwiekAlarmu: '' }],
  // The page plays nothing from outside itself: an unknown choice is the first sound.
  ['sound we do not ship', rekord({ dzwiek: 'dzwieki/inny.mp3' }), {}],
  ['sound from an address', rekord({ dzwiek: 'http://127.0.0.1:47999/beacon.mp3' }), {}],
  ['sound as a data: URL', rekord({ dzwiek: 'data:audio/mpeg;base64,AAAA' }), {}],
  ['no sound', rekord({ dzwiek: '' }), { dzwiekAlarmu: '' }],
  ['an own sound', rekord({ dzwiek: 'wlasny:ab-1/kura.ogg' }), { dzwiekAlarmu: 'wlasny:ab-1/kura.ogg' }],
  ['sound that is not text', rekord({ dzwiek: null }), {}],
  ['ringing after the window is closed: off only when stored as false', rekord({ dzwonPoZamknieciu: false }), { dzwonPoZamknieciu: false }],
  ['ringing after the window is closed: anything else is on', rekord({ dzwonPoZamknieciu: 'nie' }), {}],
  ['alarm due 59 minutes ago stays, one due an hour ago goes (into the note, never having fired)',
    rekord({ alarmy: [{ nazwa: 'a', koniec: TERAZ - 59 * MIN }, { nazwa: 'b', koniec: TERAZ - 60 * MIN }, { nazwa: 'c', koniec: TERAZ - 61 * MIN }] }),
    { alarmy: [{ nazwa: 'a', koniec: TERAZ - 59 * MIN }], zalegle: [{ nazwa: 'c', koniec: TERAZ - 61 * MIN }, { nazwa: 'b', koniec: TERAZ - 60 * MIN }] }],
  ['fired alarm keeps its mark, unfired carries none',
    rekord({ alarmy: [{ nazwa: 'a', koniec: TERAZ, powiadomiono: true }, { nazwa: 'b', koniec: TERAZ, powiadomiono: 'tak' }] }),
    { alarmy: [{ nazwa: 'a', koniec: TERAZ, powiadomiono: true }, { nazwa: 'b', koniec: TERAZ }] }],
  ['alarms without a numeric due time are dropped',
    rekord({ alarmy: [{ nazwa: 'a' }, { nazwa: 'b', koniec: String(TERAZ + MIN) }, { nazwa: 'c', koniec: null }, 5, null, { nazwa: 7, koniec: TERAZ + MIN }] }),
    { alarmy: [{ nazwa: '', koniec: TERAZ + MIN }] }],
  ['alarms due after the year 9999 are dropped, its last ms stays; fractions are rounded to whole ms',
    rekord({ alarmy: [{ nazwa: 'zły', koniec: 1e300 }, { nazwa: 'dobry', koniec: TERAZ + 60 * MIN + 0.5 },
      { nazwa: 'tuż za', koniec: NAJPOZNIEJSZY_TERMIN + 1 }, { nazwa: 'skraj', koniec: NAJPOZNIEJSZY_TERMIN }, { nazwa: 'kres', koniec: 8.64e15 }] }),
    { alarmy: [{ nazwa: 'dobry', koniec: TERAZ + 60 * MIN + 1 }, { nazwa: 'skraj', koniec: NAJPOZNIEJSZY_TERMIN }] }],
  ['names are mended by the rule for names',
    rekord({ profile: [farma('Roslina \udfff'), farma('a\u0000b\nc')], eventowe: [{ n: 'Len \ud83c', sek: 1, pd: 1, cena: 1 }],
      alarmy: [{ nazwa: 'x\u202E\u0007', koniec: TERAZ }], zalegle: [{ nazwa: '\ud83c\udf3e ok', koniec: TERAZ - MIN }] }),
    { profile: [farma('Roslina \ufffd'), farma('a b c')], eventowe: [{ n: 'Len \ufffd', sek: 1, pd: 1, cena: 1 }],
      alarmy: [{ nazwa: 'x\u202E ', koniec: TERAZ }], zalegle: [{ nazwa: '\ud83c\udf3e ok', koniec: TERAZ - MIN }] }],
  ['the note keeps its latest entries only',
    rekord({ zalegle: Array.from({ length: MAKS_ZALEGLYCH + 50 }, (_, i) => ({ nazwa: `z${i}`, koniec: TERAZ - 10_000 + i })) }),
    { zalegle: Array.from({ length: MAKS_ZALEGLYCH }, (_, i) => ({ nazwa: `z${i + 50}`, koniec: TERAZ - 10_000 + 50 + i })) }],
  ['alarm list that is not a list', rekord({ alarmy: 'x' }), {}],
  ['note entries: usable ones kept, each alarm once, earliest first',
    rekord({ zalegle: [{ nazwa: 'b', koniec: TERAZ - MIN }, 'x', { nazwa: 'a', koniec: TERAZ - 2 * MIN }, { nazwa: 'b', koniec: TERAZ - MIN },
      { nazwa: 'no time' }, { nazwa: 5, koniec: TERAZ - 3 * MIN }, { nazwa: 'far', koniec: 1e300 }] }),
    { zalegle: [{ nazwa: '', koniec: TERAZ - 3 * MIN }, { nazwa: 'a', koniec: TERAZ - 2 * MIN }, { nazwa: 'b', koniec: TERAZ - MIN }] }],
  ['note that is not a list', rekord({ zalegle: { nazwa: 'a', koniec: TERAZ } }), {}],
  ['members of a later version are ignored', rekord({ profile: [{ ...farma('A'), kolor: 'red' }], wersja: 3 }), { profile: [farma('A')] }],
  ['planner modifiers keep per category the texts of a list, each once',
    rekord({ profile: [{ ...farma('A'), planer: { uprawy: ['woda', 7, 'woda', 'nawoz'], drzewa: 'turbo', zagrody: [] } }] }),
    { profile: [{ ...farma('A'), planer: { uprawy: ['woda', 'nawoz'] } }] }],
  ['planner modifiers that are not a map read as none', rekord({ profile: [{ ...farma('A'), planer: ['woda'] }] }), { profile: [farma('A')] }],
];

for (const [nazwa, tekst, oczekiwane] of PRZYPADKI) {
  test(`reading: ${nazwa}`, () => {
    const w = odczytajRekord(tekst, TERAZ);
    assert.deepEqual(w, { ...wartosciDomyslne(), ...oczekiwane });
  });
}

test('reading gives the values a page can always use', () => {
  // A profile map whose keys are prototype names must not poison anything.
  const tekst = '{"profile":[{"nazwa":"A","lvlG":1,"lvlB":1,"runy":{"__proto__":true,"constructor":true}}]}';
  const w = odczytajRekord(tekst, TERAZ);
  assert.equal(Object.getPrototypeOf(w.profile[0].runy), Object.prototype);
  assert.deepEqual(Object.keys(w.profile[0].runy), ['constructor']);
});

test('deeply nested and very large records do not stop the reading', () => {
  const gleboko = '['.repeat(200_000) + ']'.repeat(200_000);
  const w1 = odczytajRekord(`{"profile":[${gleboko},{"nazwa":"A","lvlG":2,"lvlB":3,"runy":{"x":${gleboko}}}],"alarmy":${gleboko}}`, TERAZ);
  assert.deepEqual(w1, { ...wartosciDomyslne(), profile: [farma('A', 2, 3)] });

  const niedomkniete = '{"profile":' + '{"a":'.repeat(100_000);
  assert.deepEqual(odczytajRekord(niedomkniete, TERAZ), wartosciDomyslne());

  const wielkie = rekord({ profile: [farma('A'.repeat(2_000_000))], eventowe: Array(50_000).fill({ n: 'x', sek: 1, pd: 1, cena: 1 }) });
  const w2 = odczytajRekord(wielkie, TERAZ);
  assert.equal(w2.profile[0].nazwa.length, MAKS_NAZWY);
  assert.equal(w2.eventowe.length, 3);
});

test('planner modifiers are written only when some are ticked, after the runes', () => {
  const w = { ...wartosciDomyslne(), profile: [{ ...farma('A'), planer: { uprawy: ['woda'], drzewa: [] } }, { ...farma('B'), planer: {} }] };
  const tekst = zbudujRekord(w);
  assert.match(tekst, /^\{"profile":\[\{"nazwa":"A","lvlG":300,"lvlB":12,"runy":\{\},"planer":\{"uprawy":\["woda"\]\}\},\{"nazwa":"B","lvlG":300,"lvlB":12,"runy":\{\}\}\]/);
  assert.deepEqual(odczytajRekord(tekst, TERAZ).profile[0].planer, { uprawy: ['woda'] });
});

test('what is read writes back in the current form', () => {
  const w = odczytajRekord(rekord({ lvlB: 3, lvlG: 250, eventowe: Array(5).fill({ cena: 1, n: 'E', pd: 2, sek: 3 }) }), TERAZ);
  assert.equal(zbudujRekord(w),
    '{"profile":[{"nazwa":"Farma nr 1","lvlG":250,"lvlB":3,"runy":{}}],"aktywnyProfil":0,' +
    '"eventowe":[{"n":"E","sek":3,"pd":2,"cena":1},{"n":"E","sek":3,"pd":2,"cena":1},{"n":"E","sek":3,"pd":2,"cena":1}],' +
    '"dzwiek":"dzwieki/kogut.mp3","alarmy":[]}');
});

test('the write counter: a whole positive number, else 0', () => {
  for (const [rew, oczekiwany] of [[7, 7], [0, 0], [-3, 0], [1.5, 0], ['7', 0], [null, 0], [2 ** 53, 0], [undefined, 0]]) {
    assert.equal(odczytajCaly(rekord({ rew })).rew, oczekiwany, String(rew));
  }
  assert.equal(odczytajCaly('not json').rew, 0);
});
