// The store without a database (node has none): a save that storage refuses is told
// and taken back, a damaged record is put aside before anything writes over it, and a
// whole set of values replaces the page's as one save.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

import { wartosci as ustawienia } from '../../page/store/wartosci.js';
import { zegar } from '../../page/zegar.js';
import { KLUCZ, KLUCZ_USZKODZONEGO, MAKS_USZKODZONEGO, zbudujRekord, wartosciDomyslne, odczytajCaly } from '../../page/store/rekord.js';

const TERAZ = 1_760_000_000_000;

/** @type {any} */
let magazyn = null;
globalThis.window = /** @type {any} */ ({ get localStorage() { return magazyn; } });
const { wczytaj, zapisz, naZmiane, zastapWartosci, wartosciStrony, uszkodzenie } = await import('../../page/store/magazyn.js');

/** @param {Record<string, string>} poczatek @param {(k: string) => Error|null} [odmowa] */
function pamiec(poczatek = {}, odmowa = () => null) {
  const m = new Map(Object.entries(poczatek));
  return {
    m,
    zapisy: 0,
    odmowa,
    getItem(/** @type {string} */ k) { return m.has(k) ? m.get(k) : null; },
    setItem(/** @type {string} */ k, /** @type {string} */ v) {
      const e = this.odmowa(k);
      if (e) throw e;
      this.zapisy++;
      m.set(k, String(v));
    },
    removeItem(/** @type {string} */ k) { m.delete(k); },
  };
}

const alarm = (nazwa, koniec = TERAZ + 60_000) => ({ nazwa, koniec });
const zAlarmami = (...alarmy) => zbudujRekord({ ...wartosciDomyslne(), alarmy }, 1);

/** @type {any[]} */
let zmiany = [];
naZmiane((z) => zmiany.push(z));

beforeEach(() => {
  zegar.teraz = () => TERAZ;
  zmiany = [];
});

const ODMOWY = [
  ['full', new DOMException('full', 'QuotaExceededError'), 'pelny'],
  ['refused', new DOMException('denied', 'SecurityError'), 'odmowa'],
  ['throwing something else', new Error('broken'), 'odmowa'],
];

for (const [opis, blad, rodzaj] of ODMOWY) {
  test(`a save storage refuses (${opis}) is told, the page shows what is stored, the next save carries on`, () => {
    let odmawia = true;
    magazyn = pamiec({ [KLUCZ]: zAlarmami(alarm('Stary')) }, () => (odmawia ? blad : null));
    wczytaj();
    const przedZmiana = magazyn.getItem(KLUCZ);
    ustawienia.alarmy = [...ustawienia.alarmy, alarm('Nowy')];
    zapisz();
    assert.equal(zmiany.length, 1);
    assert.equal(zmiany[0].zrodlo, 'strona');
    assert.equal(zmiany[0].blad, rodzaj);
    assert.deepEqual(zmiany[0].przed.alarmy.map((a) => a.nazwa), ['Stary', 'Nowy']);
    assert.deepEqual(ustawienia.alarmy.map((a) => a.nazwa), ['Stary'], 'the alarm that would be gone after a restart is not shown');
    assert.equal(magazyn.getItem(KLUCZ), przedZmiana);

    odmawia = false;
    ustawienia.alarmy = [...ustawienia.alarmy, alarm('Jeszcze raz', TERAZ + 120_000)];
    zapisz();
    assert.deepEqual(odczytajCaly(magazyn.getItem(KLUCZ)).w.alarmy.map((a) => a.nazwa), ['Stary', 'Jeszcze raz']);
    assert.equal(zmiany.length, 2);
    assert.deepEqual([zmiany[1].zrodlo, zmiany[1].blad, zmiany[1].przed], ['strona', undefined, null]);
  });
}

test('with no storage at all the page keeps its changes in memory and tells nothing', () => {
  magazyn = null;
  wczytaj();
  ustawienia.alarmy = [alarm('W pamięci')];
  zapisz();
  assert.deepEqual(ustawienia.alarmy.map((a) => a.nazwa), ['W pamięci']);
  assert.deepEqual(zmiany, []);
});

const USZKODZONE = [
  ['cut short', zAlarmami(alarm('Stary')).slice(0, 40)],
  ['garbage', '\u0000\u00ff{{ nie JSON'],
  ['JSON that is no record', '17'],
  ['huge garbage, kept only in part', 'x'.repeat(MAKS_USZKODZONEGO + 5000)],
];

for (const [opis, tekst] of USZKODZONE) {
  test(`a damaged record (${opis}) is put aside before the first write, told once, and replaced by a sound one`, () => {
    magazyn = pamiec({ [KLUCZ]: tekst });
    wczytaj();
    assert.deepEqual(uszkodzenie(), { zachowany: true });
    assert.equal(magazyn.getItem(KLUCZ_USZKODZONEGO), tekst.slice(0, MAKS_USZKODZONEGO));
    assert.deepEqual(odczytajCaly(magazyn.getItem(KLUCZ)).w, wartosciDomyslne());
    assert.deepEqual(wartosciStrony(), wartosciDomyslne());
    ustawienia.alarmy = [alarm('Nowy')];
    zapisz();
    assert.equal(magazyn.getItem(KLUCZ_USZKODZONEGO), tekst.slice(0, MAKS_USZKODZONEGO));
    wczytaj();
    assert.equal(uszkodzenie(), null, 'told once: the next start finds a sound record');
  });
}

test('a damaged record that cannot be put aside is not written over at start-up', () => {
  const tekst = '{"profile":[{"nazwa":"Moja';
  magazyn = pamiec({ [KLUCZ]: tekst }, (k) => (k === KLUCZ_USZKODZONEGO ? new DOMException('full', 'QuotaExceededError') : null));
  wczytaj();
  assert.deepEqual(uszkodzenie(), { zachowany: false });
  assert.equal(magazyn.getItem(KLUCZ), tekst);
  assert.equal(magazyn.zapisy, 0);
});

test('a record with wrong members is no damage: reading keeps what is valid, as always', () => {
  magazyn = pamiec({ [KLUCZ]: JSON.stringify({ profile: 5, alarmy: [alarm('Dobry'), 'zły'] }) });
  wczytaj();
  assert.equal(uszkodzenie(), null);
  assert.equal(magazyn.getItem(KLUCZ_USZKODZONEGO), null);
  assert.deepEqual(ustawienia.alarmy.map((a) => a.nazwa), ['Dobry']);
});

test('replacing every value is one save and one notice, which carries the values held before', () => {
  magazyn = pamiec({ [KLUCZ]: zAlarmami(alarm('Stary')) });
  wczytaj();
  magazyn.zapisy = 0;
  const nowe = { ...wartosciDomyslne(), dzwiekAlarmu: '', alarmy: [alarm('Z kopii')] };
  zastapWartosci(nowe);
  assert.equal(magazyn.zapisy, 1);
  assert.equal(zmiany.length, 1);
  assert.deepEqual(zmiany[0].przed.alarmy.map((a) => a.nazwa), ['Stary']);
  assert.deepEqual(odczytajCaly(magazyn.getItem(KLUCZ)).w.alarmy.map((a) => a.nazwa), ['Z kopii']);
  assert.equal(ustawienia.dzwiekAlarmu, '');
});
