// The build refuses a catalog the page could not rely on, and says where and why.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sprawdzKatalog, wczytajKatalog, SCIEZKA_KATALOGU } from '../../page/build/katalog.mjs';

const WZOR = JSON.parse(readFileSync(SCIEZKA_KATALOGU, 'utf8'));
const kopia = () => structuredClone(WZOR);
// Places in the shipped catalog: 0 tree with lvlZ, 1 tree with variants, 2 factory with swi,
// 3 special factory, 4 full-moon factory, 5 mill feed with ingredients, 6 mill feed without
// time, 7 crop with bananas, 8 wheat, 9 event crop, 10 coloured pen.

test('the shipped catalog is sound, and so are the optional marks the card knows', () => {
  assert.deepEqual(sprawdzKatalog(WZOR), { bledy: [], ostrzezenia: [], ileBledow: 0, ileOstrzezen: 0 });
  const k = kopia();
  k.pozycje[8].sprawdz = true;
  k.pozycje[8].lvlZ = 'agrolik';
  k.pozycje[4].id = null;
  k.pozycje[4].odm = 'kolorowa';
  delete k.pozycje[1].xl['1'];
  k.pozycje[10].n = '„Gołębnik” 2 (test): żółty – Ł’ka+';
  assert.deepEqual(sprawdzKatalog(k), { bledy: [], ostrzezenia: [], ileBledow: 0, ileOstrzezen: 0 });
  // The year 0000 is a year of four digits like any other (and a leap year).
  for (const data of ['0000.01.01.00.00.00', '0000.02.29.12.00.00']) {
    k.meta.katalog = data;
    assert.equal(sprawdzKatalog(k).ileBledow, 0, data);
  }
});

test('each kind of bad catalog is named by its place and reason', () => {
  /** @type {Array<[string, (k: any) => any, string, string]>} */
  const przypadki = [
    ['not an object', () => [], '(całość)', 'musi być obiektem'],
    ['unknown top member', (k) => { k.extra = 1; }, 'extra', 'nieznane pole'],
    ['meta after pozycje', (k) => ({ pozycje: k.pozycje, meta: k.meta }), 'meta', 'musi stać przed pozycje'],
    ['meta missing', (k) => { delete k.meta; }, 'meta', 'brakuje'],
    ['meta key unknown', (k) => { k.meta.wersja = 2; }, 'meta.wersja', 'nieznany klucz'],
    ['meta client not whole', (k) => { k.meta.klient = 1.5; }, 'meta.klient', 'liczbą całkowitą'],
    ['meta date impossible', (k) => { k.meta.katalog = '2026.02.30.10.00.00'; }, 'meta.katalog', 'RRRR.MM.DD.gg.mm.ss'],
    ['meta date impossible in the year 0', (k) => { k.meta.katalog = '0000.02.30.10.00.00'; }, 'meta.katalog', 'RRRR.MM.DD.gg.mm.ss'],
    ['meta date other format', (k) => { k.meta.katalog = '2026-10-26 16:12:33'; }, 'meta.katalog', 'RRRR.MM.DD.gg.mm.ss'],
    ['meta source empty', (k) => { k.meta.zrodlo = ' '; }, 'meta.zrodlo', 'niepustym tekstem'],
    ['records not a list', (k) => { k.pozycje = {}; }, 'pozycje', 'musi być tablicą'],
    ['no records', (k) => { k.pozycje = []; }, 'pozycje', 'nie zawiera żadnej pozycji'],
    ['record not an object', (k) => { k.pozycje[3] = 'x'; }, 'pozycje[3]', 'musi być obiektem'],
    ['unknown key', (k) => { k.pozycje[8].kolor = 'zloty'; }, 'pozycje[8].kolor', 'nieznany klucz'],
    ['user plant mark stored', (k) => { k.pozycje[8].wlasna = 0; }, 'pozycje[8].wlasna', 'nigdy nie jest zapisywane'],
    ['null other than id', (k) => { k.pozycje[8].pole = null; }, 'pozycje[8].pole', 'null jest niedozwolone'],
    ['required key missing', (k) => { delete k.pozycje[8].cena; }, 'pozycje[8].cena', 'brakuje'],
    ['name too short', (k) => { k.pozycje[8].n = 'P'; }, 'pozycje[8].n', 'co najmniej 2 znaki'],
    ['name in small letters', (k) => { k.pozycje[10].n = 'zagroda'; }, 'pozycje[10].n', 'wielką literą'],
    ['name holding markup', (k) => { k.pozycje[10].n = 'Z<b>x</b>'; }, 'pozycje[10].n', 'tylko litery'],
    ['name whose first letter is small after a quote', (k) => { k.pozycje[10].n = '„zagroda”'; }, 'pozycje[10].n', 'wielką literą'],
    ['name with a trailing space', (k) => { k.pozycje[10].n = 'Zagroda '; }, 'pozycje[10].n', 'spacją'],
    ['name not a text', (k) => { k.pozycje[10].n = 12; }, 'pozycje[10].n', 'musi być tekstem'],
    ['unknown category', (k) => { k.pozycje[10].t = 'zwierzeta'; }, 'pozycje[10].t', 'musi być jednym z'],
    ['unknown area', (k) => { k.pozycje[10].f = 'wyspa'; }, 'pozycje[10].f', 'musi być jednym z'],
    ['id too short', (k) => { k.pozycje[8].id = 'wh'; }, 'pozycje[8].id', 'co najmniej 3'],
    ['id with a dash', (k) => { k.pozycje[8].id = 'whe-at'; }, 'pozycje[8].id', 'co najmniej 3'],
    ['experience negative', (k) => { k.pozycje[8].pd = -1; }, 'pozycje[8].pd', 'nie mniejszą niż 0'],
    ['experience as text', (k) => { k.pozycje[8].pd = '2'; }, 'pozycje[8].pd', 'nie mniejszą niż 0'],
    ['crop yield other than 5', (k) => { k.pozycje[8].plon = 4; }, 'pozycje[8].plon', 'musi wynosić 5 dla uprawy'],
    ['factory yield other than 1', (k) => { k.pozycje[3].plon = 2; }, 'pozycje[3].plon', 'musi wynosić 1'],
    ['yield fractional', (k) => { k.pozycje[10].plon = 1.5; }, 'pozycje[10].plon', 'liczbą całkowitą'],
    ['time fractional', (k) => { k.pozycje[8].sek = 600.5; }, 'pozycje[8].sek', 'całkowitą liczbą sekund'],
    ['time 0 without the no-data mark', (k) => { k.pozycje[8].sek = 0; }, 'pozycje[8].sek', 'tylko przy sekZ'],
    ['no-data mark with a time', (k) => { k.pozycje[6].sek = 60; }, 'pozycje[6].sek', 'musi wynosić 0 przy sekZ'],
    ['no-data mark of another value', (k) => { k.pozycje[6].sekZ = 'nie'; }, 'pozycje[6].sekZ', 'musi być "brak"'],
    ['mill feed with experience', (k) => { k.pozycje[5].pd = 3; }, 'pozycje[5].pd', 'musi wynosić 0 dla paszy'],
    ['level negative', (k) => { k.pozycje[8].lvl = -1; }, 'pozycje[8].lvl', 'od 0 wzwyż'],
    ['level fractional', (k) => { k.pozycje[8].lvl = 1.5; }, 'pozycje[8].lvl', 'liczbą całkowitą'],
    ['level 0 with no reason', (k) => { k.pozycje[8].lvl = 0; k.pozycje.splice(7, 2, k.pozycje[8], k.pozycje[7]); }, 'pozycje[7].lvl', 'może wynosić 0 tylko'],
    ['level with bananas', (k) => { k.pozycje[7].lvl = 2; }, 'pozycje[7].lvl', 'musi wynosić 0 przy ban'],
    ['level with a temple stage', (k) => { k.pozycje[2].lvl = 1; }, 'pozycje[2].lvl', 'musi wynosić 0 przy swi'],
    ['old-database level of 0', (k) => { k.pozycje[0].lvlZ = 'agrolik'; }, 'pozycje[0].lvl', 'może wynosić 0 tylko'],
    ['unknown level note', (k) => { k.pozycje[0].lvlZ = 'stary'; }, 'pozycje[0].lvlZ', '"brak" albo "agrolik"'],
    ['crop without field size', (k) => { delete k.pozycje[8].pole; }, 'pozycje[8].pole', 'brakuje'],
    ['crop on a 2x2 field', (k) => { k.pozycje[8].pole = '2x2'; }, 'pozycje[8].pole', 'musi wynosić 1x1 dla uprawy'],
    ['field size on a factory', (k) => { k.pozycje[3].pole = '2x2'; }, 'pozycje[3].pole', 'nie dotyczy'],
    ['unknown field size', (k) => { k.pozycje[10].pole = '3x3'; }, 'pozycje[10].pole', 'musi być jednym z'],
    ['event mark other than 1', (k) => { k.pozycje[9].evt = true; }, 'pozycje[9].evt', 'musi wynosić 1'],
    ['plain variety stored', (k) => { k.pozycje[10].odm = 'zwykla'; }, 'pozycje[10].odm', 'nigdy nie jest zapisywana'],
    ['neon factory', (k) => { k.pozycje[3].odm = 'neonowa'; }, 'pozycje[3].odm', 'nie występuje w kategorii fabryki'],
    ['unknown variety', (k) => { k.pozycje[10].odm = 'zlota'; }, 'pozycje[10].odm', 'musi być jednym z'],
    ['variants on a crop', (k) => { k.pozycje[8].xl = structuredClone(k.pozycje[1].xl); }, 'pozycje[8].xl', 'tylko drzewa'],
    ['variant key 3', (k) => { k.pozycje[1].xl['3'] = k.pozycje[1].xl['2']; }, 'pozycje[1].xl["3"]', 'nieznany wariant'],
    ['variant missing a figure', (k) => { delete k.pozycje[1].xl['2'].cena; }, 'pozycje[1].xl["2"].cena', 'brakuje'],
    ['variant with an extra field', (k) => { k.pozycje[1].xl['1'].lvl = 3; }, 'pozycje[1].xl["1"].lvl', 'nieznany klucz'],
    ['variant without time', (k) => { k.pozycje[1].xl['1'].sek = 0; }, 'pozycje[1].xl["1"].sek', 'od 1 wzwyż'],
    ['no variants at all', (k) => { k.pozycje[1].xl = {}; }, 'pozycje[1].xl', 'nie zawiera żadnego wariantu'],
    ['room without bananas', (k) => { delete k.pozycje[7].ban; }, 'pozycje[7].ban', 'brakuje (pok i ban'],
    ['bananas on the main farm', (k) => { Object.assign(k.pozycje[8], { pok: 1, ban: 0, lvl: 0 }); k.pozycje.splice(8, 1); k.pozycje.splice(7, 0, { ...WZOR.pozycje[8], pok: 1, ban: 0, lvl: 0 }); },
      'pozycje[7].ban', 'dotyczy tylko bahama'],
    ['ingredient count 0', (k) => { k.pozycje[5].sklad[1].ile = 0; }, 'pozycje[5].sklad[1].ile', 'od 1 wzwyż'],
    ['ingredient without a name', (k) => { k.pozycje[5].sklad[0].n = ''; }, 'pozycje[5].sklad[0].n', 'niepustym tekstem'],
    ['ingredient extra key', (k) => { k.pozycje[5].sklad[2].cena = 1; }, 'pozycje[5].sklad[2].cena', 'nieznany klucz'],
    ['ingredients on a factory', (k) => { k.pozycje[3].sklad = k.pozycje[5].sklad; }, 'pozycje[3].sklad', 'tylko pasze z młyna'],
    ['temple stage not a numeral', (k) => { k.pozycje[2].swi = 'IIII/8'; }, 'pozycje[2].swi', 'liczbą rzymską'],
    ['temple stage with a bad number', (k) => { k.pozycje[2].swi = 'II/x'; }, 'pozycje[2].swi', 'liczbą rzymską'],
    ['temple stage off Bahamarama', (k) => { Object.assign(k.pozycje[3], { swi: 'VI', lvl: 0 }); k.pozycje.splice(2, 2, k.pozycje[3], k.pozycje[2]); },
      'pozycje[2].swi', 'tylko fabryk na bahama'],
    ['no-time mark on a crop', (k) => { Object.assign(k.pozycje[8], { sek: 0, sekZ: 'brak' }); }, 'pozycje[8].sekZ', 'tylko pasz z młyna'],
    ['check mark not a boolean', (k) => { k.pozycje[8].sprawdz = 'tak'; }, 'pozycje[8].sprawdz', 'true albo false'],
    ['records out of order', (k) => { k.pozycje.splice(8, 2, k.pozycje[9], k.pozycje[8]); }, 'pozycje[9]', 'zła kolejność'],
    ['names compared by code units, not collation', (k) => { k.pozycje[8].n = 'Zboże'; k.pozycje[9].n = 'Ćwikła'; k.pozycje.splice(8, 2, k.pozycje[9], k.pozycje[8]); },
      'pozycje[9]', 'zła kolejność'],
    ['full-moon records sorted as stored, after mroczna', (k) => { k.pozycje[5].f = 'pelnia'; k.pozycje[5].lvl = 3; }, 'pozycje[6]', 'zła kolejność'],
  ];
  for (const [opis, zmien, gdzie, co] of przypadki) {
    const k = kopia();
    const inny = zmien(k);
    const { bledy } = sprawdzKatalog(inny === undefined ? k : inny);
    assert.ok(bledy.some((b) => b.startsWith(gdzie + ': ') && b.includes(co)), `${opis}: wanted "${gdzie}: …${co}…", got ${JSON.stringify(bledy)}`);
  }
});

test('values beyond today\'s game are warnings: the catalog is still accepted', () => {
  /** @type {Array<[string, (k: any) => any, string, string]>} */
  const przypadki = [
    ['name too long', (k) => { k.pozycje[10].n = 'Z' + 'a'.repeat(52); }, 'pozycje[10].n', 'dłuższa niż każda nazwa'],
    ['time too long', (k) => { k.pozycje[8].sek = 1260001; }, 'pozycje[8].sek', 'przekracza 1260000 s'],
    ['price too high', (k) => { k.pozycje[8].cena = 60000; }, 'pozycje[8].cena', 'przekracza 51696'],
    ['level above the main farm range', (k) => { k.pozycje[9].lvl = 301; }, 'pozycje[9].lvl', 'przekracza 300, najwyższy poziom na glowna'],
    ['full-moon level other than 3', (k) => { k.pozycje[4].lvl = 4; }, 'pozycje[4].lvl', 'poziom 3'],
    ['dark-farm level above 56', (k) => { k.pozycje[6].lvl = 57; }, 'pozycje[6].lvl', 'przekracza 56'],
    ['bahama regular item above 3', (k) => { delete k.pozycje[7].ban; delete k.pozycje[7].pok; k.pozycje[7].lvl = 5; }, 'pozycje[7].lvl', 'poziom 0 do 3'],
    ['too many bananas', (k) => { k.pozycje[7].ban = 13; }, 'pozycje[7].ban', 'przekracza 12'],
    ['room number 5', (k) => { k.pozycje[7].pok = 5; }, 'pozycje[7].pok', 'przekracza 4'],
    ['one ingredient', (k) => { k.pozycje[5].sklad.splice(1); }, 'pozycje[5].sklad', '2 albo 3'],
    ['experience above today\'s highest', (k) => { k.pozycje[8].pd = 5001; }, 'pozycje[8].pd', 'przekracza 5000'],
    ['tree variant longer than today\'s longest', (k) => { k.pozycje[1].xl['2'].sek = 2000000; }, 'pozycje[1].xl["2"].sek', 'przekracza 1260000'],
  ];
  for (const [opis, zmien, gdzie, co] of przypadki) {
    const k = kopia();
    const inny = zmien(k);
    const { bledy, ostrzezenia } = sprawdzKatalog(inny === undefined ? k : inny);
    assert.deepEqual(bledy, [], `${opis}: refused`);
    assert.ok(ostrzezenia.some((b) => b.startsWith(gdzie + ': ') && b.includes(co)), `${opis}: wanted "${gdzie}: …${co}…", got ${JSON.stringify(ostrzezenia)}`);
  }
});

test('wczytajKatalog names the file in every failure', (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-katalog-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const plik = join(dir, 'katalog.json');
  const k = kopia();
  k.pozycje[8].lvl = -1;
  k.pozycje[9].pole = '3x3';
  writeFileSync(plik, JSON.stringify(k));
  assert.throws(() => wczytajKatalog(plik), (e) => {
    const linie = e.message.split('\n');
    assert.equal(linie[0], `${plik}: pozycje[8].lvl: musi być liczbą od 0 wzwyż, a jest -1`);
    assert.ok(linie.some((l) => l.startsWith(`${plik}: pozycje[9].pole: musi być jednym z`)));
    return true;
  });
  writeFileSync(plik, '{"meta": ');
  assert.throws(() => wczytajKatalog(plik), (e) => e.message.startsWith(`${plik}: to nie jest poprawny JSON`));
  assert.throws(() => wczytajKatalog(join(dir, 'brak.json')), /brak\.json: nie można odczytać katalogu/);
  writeFileSync(plik, JSON.stringify(WZOR));
  assert.equal(wczytajKatalog(plik).pozycje.length, 11);
});

test('the environment names the catalog when no path is given', (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-katalog-'));
  const stare = process.env.AGROLIK_KATALOG;
  t.after(() => { rmSync(dir, { recursive: true, force: true }); if (stare === undefined) delete process.env.AGROLIK_KATALOG; else process.env.AGROLIK_KATALOG = stare; });
  const plik = join(dir, 'inny.json');
  const k = kopia();
  k.pozycje.splice(1);
  writeFileSync(plik, JSON.stringify(k));
  process.env.AGROLIK_KATALOG = plik;
  assert.equal(wczytajKatalog().pozycje.length, 1);
  delete process.env.AGROLIK_KATALOG;
  assert.equal(wczytajKatalog().pozycje.length, 11);
});
