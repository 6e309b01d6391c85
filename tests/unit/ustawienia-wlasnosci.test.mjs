// Whatever text sits under the settings key, the page must start with usable values:
// generated records (valid, mistyped in every member, cut short, with huge numbers,
// deeply nested, with lists of non-objects, mangled by hand) go through the storage
// and `wczytaj`, and what the page then holds is checked. Storage that is missing or
// throws must cost nothing but persistence.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';

import { wartosci as ustawienia } from '../../page/store/wartosci.js';
import { zegar } from '../../page/zegar.js';
import {
  KLUCZ, odczytajRekord, odczytajCaly, zbudujRekord, wartosciDomyslne, domyslnyProfil, DOMYSLNY_DZWIEK,
  NAJPOZNIEJSZY_TERMIN, WBUDOWANE_DZWIEKI,
} from '../../page/store/rekord.js';
import { oczyscNazwe } from '../../page/nazwy.js';

const TERAZ = 1_760_000_000_000;
const GODZINA = 3_600_000;

// The page's storage, replaced per test: a Map behind the Storage methods that the
// store uses, or something that fails.
/** @type {any} */
let magazyn = null;
const okno = {};
Object.defineProperty(okno, 'localStorage', {
  get() {
    if (magazyn === 'brak') throw new DOMException('The operation is insecure.', 'SecurityError');
    return magazyn;
  },
});
globalThis.window = /** @type {any} */ (okno);
const { wczytaj, zapisz, wartosciStrony: stanStrony, naZmiane } = await import('../../page/store/magazyn.js');
/** What the store said of saves that failed. */
const bledy = [];
naZmiane((z) => { if (z.blad) bledy.push(z.blad); });

function pamiec(poczatek = {}) {
  const m = new Map(Object.entries(poczatek));
  return {
    m,
    zapisy: 0,
    getItem(k) { return m.has(k) ? m.get(k) : null; },
    setItem(k, v) { this.zapisy++; m.set(k, String(v)); },
    removeItem(k) { m.delete(k); },
  };
}

function naStart() {
  const d = wartosciDomyslne();
  ustawienia.profile = d.profile;
  ustawienia.aktywnyProfil = d.aktywnyProfil;
  ustawienia.eventowe = d.eventowe;
  ustawienia.dzwiekAlarmu = d.dzwiekAlarmu;
  ustawienia.zalegle = d.zalegle;
  ustawienia.alarmy = d.alarmy;
}

beforeEach(() => {
  zegar.teraz = () => TERAZ;
  magazyn = pamiec();
  naStart();
});

const zwykly = (x) => typeof x === 'object' && x !== null && !Array.isArray(x);
const liczba = (x) => typeof x === 'number' && Number.isFinite(x);

/** What every part of the page relies on, whatever was stored. */
function sprawdzNiezmienniki(w) {
  assert.ok(Array.isArray(w.profile) && w.profile.length >= 1, 'at least one profile');
  assert.ok(Number.isInteger(w.aktywnyProfil) && w.aktywnyProfil >= 0 && w.aktywnyProfil < w.profile.length,
    `active index ${w.aktywnyProfil} points at a profile`);
  for (const p of w.profile) {
    assert.ok(zwykly(p));
    assert.equal(typeof p.nazwa, 'string');
    assert.ok(liczba(p.lvlG) && liczba(p.lvlB), 'levels are numbers');
    assert.ok(zwykly(p.runy) && Object.getPrototypeOf(p.runy) === Object.prototype);
    for (const v of Object.values(p.runy)) assert.equal(typeof v, 'boolean');
  }
  assert.ok(Array.isArray(w.eventowe) && w.eventowe.length <= 3, 'at most three event plants');
  for (const e of w.eventowe) {
    assert.equal(typeof e.n, 'string');
    assert.ok(liczba(e.sek) && liczba(e.pd) && liczba(e.cena));
  }
  assert.equal(typeof w.dzwiekAlarmu, 'string');
  assert.ok(Array.isArray(w.alarmy));
  for (const a of w.alarmy) {
    assert.equal(typeof a.nazwa, 'string');
    assert.ok(liczba(a.koniec) && a.koniec > TERAZ - GODZINA, 'alarms have numeric due times within the hour');
    assert.ok(a.powiadomiono === undefined || a.powiadomiono === true);
  }
  assert.ok(Array.isArray(w.zalegle));
  for (const z of w.zalegle) assert.ok(typeof z.nazwa === 'string' && liczba(z.koniec));
  // What was read can be written and read again to the same text.
  const tekst = zbudujRekord(w);
  assert.equal(zbudujRekord(odczytajRekord(tekst, TERAZ)), tekst);
}

/** Stores the text under the key, reads it as the page does at start-up. */
function wczytajZTekstu(tekst) {
  magazyn = pamiec(tekst === null ? {} : { [KLUCZ]: tekst });
  naStart();
  wczytaj();
  const w = stanStrony();
  sprawdzNiezmienniki(w);
  // The pure reader and the store agree.
  assert.deepEqual(w, odczytajRekord(tekst, TERAZ));
  return w;
}

// --- generators ----------------------------------------------------------------

// JSON writes -0 as 0; a level the user typed as "-0" is a 0 on the next start.
const skonczona = fc.double({ noNaN: true, noDefaultInfinity: true }).map((x) => (Object.is(x, -0) ? 0 : x));
const tekst = fc.oneof(fc.string(), fc.string({ unit: 'binary', maxLength: 12 }),
  fc.constantFrom('', '<img src=x onerror=alert(1)>', '"}]', 'Żółty groszek', '__proto__'));
const klucz = fc.oneof(fc.constantFrom('szybsze', 'plon', 'ceny', 'turbomlyn', 'constructor', 'toString'), fc.string())
  .filter((k) => k !== '__proto__');
const runy = fc.dictionary(klucz, fc.boolean(), { maxKeys: 6, noNullPrototype: true });

const bezNull = { noNullPrototype: true };
// A name the page holds has passed the rule for names.
const nazwa = tekst.map((t) => oczyscNazwe(t));
const profil = fc.record({ nazwa, lvlG: skonczona, lvlB: skonczona, runy }, bezNull);
const roslina = fc.record({ n: nazwa, sek: skonczona, pd: skonczona, cena: skonczona }, bezNull);
const alarm = fc.record(
  { nazwa, koniec: fc.integer({ min: TERAZ - GODZINA + 1, max: TERAZ + 30 * 86_400_000 }), powiadomiono: fc.constant(true) },
  { requiredKeys: ['nazwa', 'koniec'], ...bezNull });

// The note lists each missed alarm once, earliest first, as the page keeps it.
const zalegle = fc.uniqueArray(
  fc.record({ nazwa, koniec: fc.double({ min: TERAZ - 30 * 86_400_000, max: TERAZ - GODZINA, noNaN: true }) }, bezNull),
  { maxLength: 4, selector: (z) => `${z.koniec}|${z.nazwa}` },
).map((l) => l.sort((a, b) => a.koniec - b.koniec));

/** A state the application itself could be in. */
const stanPoprawny = fc.array(profil, { minLength: 1, maxLength: 5 }).chain((profile) => fc.record({
  profile: fc.constant(profile),
  aktywnyProfil: fc.nat(profile.length - 1),
  eventowe: fc.array(roslina, { maxLength: 3 }),
  dzwiekAlarmu: fc.constantFrom(DOMYSLNY_DZWIEK, 'dzwieki/krowa.mp3', '', 'wlasny:ab-1/kura.ogg'),
  dzwonPoZamknieciu: fc.boolean(),
  alarmy: fc.array(alarm, { maxLength: 12 }),
  zalegle,
}, bezNull));

// Values of every wrong kind, deep nesting among them.
const zagniezdzony = fc.integer({ min: 1, max: 2000 }).chain((n) => fc.constantFrom(
  '['.repeat(n) + ']'.repeat(n), '{"a":'.repeat(n) + '1' + '}'.repeat(n), '[{"x":'.repeat(n) + 'null' + '}]'.repeat(n)));
const obcy = fc.oneof(
  fc.constantFrom(null, true, false, 0, -1, 1e308, -1e308, 5e-324, '', '300', 'true', [], {}, [1, 2], { nazwa: 'x' }),
  fc.jsonValue({ maxDepth: 3 }),
);
/** JSON text of a wrong value: ordinary ones, numbers beyond a double, deep nests. */
const obcyTekst = fc.oneof(
  { weight: 8, arbitrary: obcy.map((v) => JSON.stringify(v) ?? 'null') },
  { weight: 2, arbitrary: fc.constantFrom('1e400', '-1e400', '123456789012345678901234567890', '-0', '0e-999', '1E+308') },
  { weight: 1, arbitrary: zagniezdzony },
);

// A member of a record as JSON text: its valid form, or (sometimes) something else.
const albo = (poprawny) => fc.oneof({ weight: 3, arbitrary: poprawny.map((v) => JSON.stringify(v)) }, { weight: 2, arbitrary: obcyTekst });
const obiektTekst = (pola) => fc.tuple(...pola.map(([nazwa, arb]) =>
  fc.option(arb.map((t) => `${JSON.stringify(nazwa)}:${t}`), { freq: 6, nil: null })))
  .map((czesci) => `{${czesci.filter((c) => c !== null).join(',')}}`);
const lista = (element, max) => fc.array(element, { maxLength: max }).map((xs) => `[${xs.join(',')}]`);

const profilTekst = fc.oneof({ weight: 3, arbitrary: obiektTekst([
  ['nazwa', albo(tekst)], ['lvlG', albo(skonczona)], ['lvlB', albo(skonczona)], ['runy', albo(runy)]]) },
{ weight: 1, arbitrary: obcyTekst });
const roslinaTekst = fc.oneof({ weight: 3, arbitrary: obiektTekst([
  ['n', albo(tekst)], ['sek', albo(skonczona)], ['pd', albo(skonczona)], ['cena', albo(skonczona)]]) },
{ weight: 1, arbitrary: obcyTekst });
const alarmTekst = fc.oneof({ weight: 3, arbitrary: obiektTekst([
  ['nazwa', albo(tekst)], ['koniec', albo(fc.double({ min: TERAZ - 3 * GODZINA, max: TERAZ + GODZINA, noNaN: true }))],
  ['powiadomiono', albo(fc.boolean())]]) },
{ weight: 1, arbitrary: obcyTekst });

/** A record whose every member, and every field of every entry, may have the wrong type. */
const rekordZepsuty = obiektTekst([
  ['profile', fc.oneof({ weight: 4, arbitrary: lista(profilTekst, 5) }, { weight: 1, arbitrary: obcyTekst })],
  ['aktywnyProfil', albo(fc.integer({ min: -2, max: 7 }))],
  ['eventowe', fc.oneof({ weight: 4, arbitrary: lista(roslinaTekst, 5) }, { weight: 1, arbitrary: obcyTekst })],
  ['dzwiek', albo(tekst)],
  ['alarmy', fc.oneof({ weight: 4, arbitrary: lista(alarmTekst, 8) }, { weight: 1, arbitrary: obcyTekst })],
  ['lvlG', albo(skonczona)],
  ['lvlB', albo(skonczona)],
]);

// --- what must survive -------------------------------------------------------------

const poprawnyProfil = (p) => zwykly(p) && typeof p.nazwa === 'string' && liczba(p.lvlG) && liczba(p.lvlB)
  && zwykly(p.runy) && Object.values(p.runy).every((v) => typeof v === 'boolean') && !Object.hasOwn(p.runy, '__proto__');
const poprawnaRoslina = (e) => zwykly(e) && typeof e.n === 'string' && liczba(e.sek) && liczba(e.pd) && liczba(e.cena);
// a due time is usable when the desktop program takes it (rounded to whole ms): after
// the epoch, up to the end of the year 9999
const poprawnyAlarm = (a) => zwykly(a) && typeof a.nazwa === 'string' && liczba(a.koniec) && Math.round(a.koniec) > TERAZ - GODZINA
  && Math.round(a.koniec) <= NAJPOZNIEJSZY_TERMIN && (a.powiadomiono === undefined || typeof a.powiadomiono === 'boolean');
const jakAlarm = (a) => {
  const w = { nazwa: oczyscNazwe(a.nazwa), koniec: Math.round(a.koniec) };
  return a.powiadomiono === true ? { ...w, powiadomiono: true } : w;
};
const jakProfil = (p) => ({ nazwa: oczyscNazwe(p.nazwa), lvlG: p.lvlG, lvlB: p.lvlB, runy: { ...p.runy } });
const jakRoslina = (e) => ({ n: oczyscNazwe(e.n), sek: e.sek, pd: e.pd, cena: e.cena });

/** `czesc` appears in `calosc` in the same order, possibly with other entries between. */
function podciag(czesc, calosc, co) {
  let j = 0;
  for (const x of czesc) {
    while (j < calosc.length && !zgodne(x, calosc[j])) j++;
    assert.ok(j < calosc.length, `${co} ${JSON.stringify(x)} survived the reading`);
    j++;
  }
}
function zgodne(a, b) {
  try {
    assert.deepEqual(a, b);
    return true;
  } catch {
    return false;
  }
}

function sprawdzCoPrzetrwalo(r, w) {
  if (!zwykly(r)) return;
  if (Array.isArray(r.profile)) {
    const dobre = r.profile.filter(poprawnyProfil).map(jakProfil);
    podciag(dobre, w.profile, 'profile');
    if (dobre.length > 0 && dobre.length === r.profile.length) assert.deepEqual(w.profile, dobre);
    const i = r.aktywnyProfil;
    if (Number.isInteger(i) && i >= 0 && i < r.profile.length && poprawnyProfil(r.profile[i])) {
      assert.deepEqual(w.profile[w.aktywnyProfil], jakProfil(r.profile[i]), 'the active profile stays active');
    }
  }
  if (Array.isArray(r.eventowe)) {
    podciag(r.eventowe.slice(0, 3).filter(poprawnaRoslina).map(jakRoslina), w.eventowe, 'event plant');
    if (r.eventowe.every(poprawnaRoslina)) assert.deepEqual(w.eventowe, r.eventowe.slice(0, 3).map(jakRoslina));
  }
  if (r.dzwiek === '' || WBUDOWANE_DZWIEKI.includes(r.dzwiek)) assert.equal(w.dzwiekAlarmu, r.dzwiek);
  else if ('dzwiek' in r && !String(r.dzwiek).startsWith('wlasny:')) assert.equal(w.dzwiekAlarmu, DOMYSLNY_DZWIEK);
  if (Array.isArray(r.alarmy)) {
    podciag(r.alarmy.filter(poprawnyAlarm).map(jakAlarm), w.alarmy, 'alarm');
  }
}

// --- properties --------------------------------------------------------------------

test('a state the application writes comes back unchanged, through the storage', () => {
  fc.assert(fc.property(stanPoprawny, (s) => {
    naStart();
    Object.assign(ustawienia, { profile: s.profile, aktywnyProfil: s.aktywnyProfil, eventowe: s.eventowe, dzwiekAlarmu: s.dzwiekAlarmu, dzwonPoZamknieciu: s.dzwonPoZamknieciu, zalegle: s.zalegle });
    ustawienia.alarmy = s.alarmy;
    const rew = odczytajCaly(magazyn.getItem(KLUCZ)).rew;
    zapisz();
    const tekst = magazyn.getItem(KLUCZ);
    // each write counts one up
    assert.equal(tekst, zbudujRekord(s, rew + 1));
    const w = wczytajZTekstu(tekst);
    assert.deepEqual(w, s);
  }), { numRuns: 1500 });
});

test('records with wrong types in any member leave a working page and keep what was valid', () => {
  fc.assert(fc.property(rekordZepsuty, (tekst) => {
    const w = wczytajZTekstu(tekst);
    sprawdzCoPrzetrwalo(JSON.parse(tekst), w);
  }), { numRuns: 2000 });
});

test('a record cut short anywhere gives the start values', () => {
  fc.assert(fc.property(stanPoprawny, fc.double({ min: 0, max: 1, noNaN: true, maxExcluded: true }), (s, u) => {
    const tekst = zbudujRekord(s);
    const w = wczytajZTekstu(tekst.slice(0, Math.floor(u * tekst.length)));
    assert.deepEqual(w, wartosciDomyslne());
  }), { numRuns: 1000 });
});

test('hand-mangled records, arbitrary JSON and arbitrary text never break the page', () => {
  const zmiana = fc.tuple(fc.nat(), fc.oneof(fc.constantFrom('', '"', '{', '}', '[', ']', ',', ':', 'null', '1e999', '\\', '\u0000'), fc.string({ maxLength: 3 })), fc.nat(4));
  const poprawiony = fc.tuple(stanPoprawny, fc.array(zmiana, { minLength: 1, maxLength: 4 })).map(([s, zmiany]) => {
    let t = zbudujRekord(s);
    for (const [gdzie, co, ile] of zmiany) {
      const i = gdzie % (t.length + 1);
      t = t.slice(0, i) + co + t.slice(i + ile);
    }
    return t;
  });
  const dowolny = fc.oneof(poprawiony, fc.json({ maxDepth: 4 }), fc.string({ unit: 'binary' }),
    fc.jsonValue({ maxDepth: 3 }).map((v) => JSON.stringify({ profile: v, aktywnyProfil: v, eventowe: v, dzwiek: v, alarmy: v, lvlG: v, lvlB: v }) ?? ''));
  fc.assert(fc.property(dowolny, (tekst) => { wczytajZTekstu(tekst); }), { numRuns: 2000 });
});

test('reading writes only to keep a note that gained missed alarms; reading again gives the same state and writes nothing', () => {
  fc.assert(fc.property(fc.oneof(rekordZepsuty, stanPoprawny.map((s) => zbudujRekord(s))), (tekst) => {
    const pierwszy = wczytajZTekstu(tekst);
    const nowaNotka = !zgodne(pierwszy.zalegle, odczytajCaly(tekst).w.zalegle);
    assert.equal(magazyn.zapisy, nowaNotka ? 1 : 0);
    if (nowaNotka) assert.deepEqual(odczytajCaly(magazyn.getItem(KLUCZ)).w.zalegle, pierwszy.zalegle);
    else assert.equal(magazyn.getItem(KLUCZ), tekst);
    magazyn.zapisy = 0;
    wczytaj();
    // (a stored -0 is read as -0, and once written back it is a 0)
    const jakJson = (/** @type {unknown} */ x) => JSON.parse(JSON.stringify(x));
    assert.deepEqual(nowaNotka ? jakJson(stanStrony()) : stanStrony(), nowaNotka ? jakJson(pierwszy) : pierwszy);
    assert.equal(magazyn.zapisy, 0);
  }), { numRuns: 500 });
});

// --- storage that fails ----------------------------------------------------------

// Each row: how storage fails, and whether there is a storage at all. Without one the
// page works in memory; one that refuses a write has the change taken back and told,
// so that the screen never shows what a restart would not bring back.
const USZKODZONE = [
  ['no storage at all', () => 'brak', true],
  ['storage is null', () => null, true],
  ['reading and writing throw', () => ({
    getItem() { throw new DOMException('denied', 'SecurityError'); },
    setItem() { throw new DOMException('denied', 'SecurityError'); },
  }), false],
  ['the disk is full', () => ({
    getItem: () => null,
    setItem() { throw new DOMException('quota', 'QuotaExceededError'); },
  }), false],
  ['storage methods are missing', () => ({}), false],
];

for (const [nazwa, zrob, wPamieci] of USZKODZONE) {
  test(`${nazwa}: the page starts with its start values and ${wPamieci ? 'keeps changes in memory' : 'takes back each change it could not save, and tells it'}`, () => {
    magazyn = zrob();
    naStart();
    assert.doesNotThrow(() => wczytaj());
    assert.deepEqual(stanStrony(), wartosciDomyslne());
    sprawdzNiezmienniki(stanStrony());

    // The user goes on working: a new profile, a sound, an alarm; each change saved.
    const nowy = { ...domyslnyProfil(), nazwa: 'Farma nr 2', lvlG: 100, lvlB: 0 };
    ustawienia.profile.push(nowy);
    assert.doesNotThrow(() => zapisz());
    ustawienia.dzwiekAlarmu = '';
    assert.doesNotThrow(() => zapisz());
    ustawienia.alarmy.push({ nazwa: 'Pszenica', koniec: TERAZ + 60_000 });
    assert.doesNotThrow(() => zapisz());

    if (wPamieci) {
      assert.deepEqual(ustawienia.profile.map((p) => p.nazwa), ['Farma nr 1', 'Farma nr 2']);
      assert.equal(ustawienia.dzwiekAlarmu, '');
      assert.deepEqual(ustawienia.alarmy, [{ nazwa: 'Pszenica', koniec: TERAZ + 60_000 }]);
      assert.deepEqual(bledy.splice(0), []);
    } else {
      assert.deepEqual(stanStrony(), wartosciDomyslne());
      assert.equal(bledy.splice(0).length, 3);
    }
  });
}

test('a storage that reads but refuses writes keeps the stored record, and the page shows it again', () => {
  const zapisany = zbudujRekord({ ...wartosciDomyslne(), dzwiekAlarmu: 'dzwieki/krowa.mp3' });
  const m = pamiec({ [KLUCZ]: zapisany });
  m.setItem = () => { throw new DOMException('quota', 'QuotaExceededError'); };
  magazyn = m;
  naStart();
  wczytaj();
  assert.equal(ustawienia.dzwiekAlarmu, 'dzwieki/krowa.mp3');
  ustawienia.dzwiekAlarmu = '';
  zapisz();
  assert.equal(ustawienia.dzwiekAlarmu, 'dzwieki/krowa.mp3');
  assert.equal(m.getItem(KLUCZ), zapisany);
  assert.deepEqual(bledy.splice(0), ['pelny']);
});
