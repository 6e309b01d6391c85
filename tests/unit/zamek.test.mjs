// Firing once across tabs, against a stand-in for the engine's lock manager: tabs that
// never see each other's stored marks still signal each alarm once, a tick while the
// lock is awaited fires nothing twice, and without locks the page fires as it always did.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { zrobOdpalacz, NAZWA_ZAMKA } from '../../page/alarms/zamek.js';

/**
 * Exclusive locks by name, granted in the order asked, each callback called
 * asynchronously and the lock held until what it returns settles; `ifAvailable` gets
 * null while the name is held or awaited. `odmawia` rejects every request unanswered,
 * as an engine does for a document that may not use locks.
 */
function zrobZamki({ odmawia = false } = {}) {
  /** @type {Map<string, Promise<void>>} */
  const ogony = new Map();
  /** @type {Map<string, number>} */
  const ile = new Map();
  return {
    /** @param {string} nazwa */
    zajety: (nazwa) => (ile.get(nazwa) ?? 0) > 0,
    /** @type {any} */
    request(/** @type {string} */ nazwa, /** @type {any} */ a, /** @type {any} */ b) {
      if (odmawia) return Promise.reject(new DOMException('odmowa', 'SecurityError'));
      const [opcje, f] = typeof a === 'function' ? [{}, a] : [a, b];
      if (opcje.ifAvailable && (ile.get(nazwa) ?? 0) > 0) return Promise.resolve().then(() => f(null));
      const przed = ogony.get(nazwa) ?? Promise.resolve();
      /** @type {() => void} */
      let zwolnij = () => {};
      ogony.set(nazwa, new Promise((r) => { zwolnij = r; }));
      ile.set(nazwa, (ile.get(nazwa) ?? 0) + 1);
      return przed.then(async () => {
        try {
          return await f({ name: nazwa, mode: 'exclusive' });
        } finally {
          ile.set(nazwa, (ile.get(nazwa) ?? 0) - 1);
          zwolnij();
        }
      });
    },
  };
}

/** Until every pending callback and continuation has run. */
const przepusc = () => new Promise((r) => setTimeout(r, 0));

/**
 * A tab: its own copy of the alarms, and a storage it never hears from (the worst case
 * of the engine bringing other tabs' writes late).
 * @param {any} zamki
 * @param {{nazwa: string, koniec: number, powiadomiono?: boolean}[]} alarmy
 * @param {{t: number}} zegar
 * @param {boolean} [sama] the only tab: a signal notes whether the lock is still held
 */
function zrobKarte(zamki, alarmy, zegar, sama = false) {
  const karta = {
    alarmy: alarmy.map((a) => ({ ...a })),
    /** @type {string[]} */
    zdarzenia: [],
  };
  karta.odpal = zrobOdpalacz({
    zamki,
    alarmy: () => karta.alarmy,
    teraz: () => zegar.t,
    dociagnij: () => {},
    zapisz: () => karta.zdarzenia.push('zapis ' + karta.alarmy.filter((a) => a.powiadomiono).map((a) => a.nazwa).join(',')),
    odpal: (a) => karta.zdarzenia.push('sygnał ' + a.nazwa + (sama && zamki.zajety(NAZWA_ZAMKA) ? ' pod zamkiem' : '')),
  });
  return karta;
}

test('tabs that never see each other\'s marks: each alarm signalled by one tab; the other marks it silently, writes nothing', async () => {
  const zamki = zrobZamki();
  const zegar = { t: 10_000 };
  const lista = [
    { nazwa: 'a', koniec: 9_000 },
    { nazwa: 'b', koniec: 9_500 },
    { nazwa: 'juz', koniec: 1_000, powiadomiono: true },
    { nazwa: 'pozniej', koniec: 60_000 },
  ];
  const karty = [zrobKarte(zamki, lista, zegar), zrobKarte(zamki, lista, zegar), zrobKarte(zamki, lista, zegar)];
  for (const k of karty) k.odpal(zegar.t);
  await przepusc();
  assert.deepEqual(karty[0].zdarzenia, ['zapis a,b,juz', 'sygnał a', 'sygnał b']);
  for (const k of karty.slice(1)) {
    assert.deepEqual(k.zdarzenia, []);
    assert.deepEqual(k.alarmy.map((a) => !!a.powiadomiono), [true, true, true, false]);
  }
  // the next due alarm goes to whichever tab ticks first
  zegar.t = 60_000;
  for (const k of [karty[2], karty[0], karty[1]]) k.odpal(zegar.t);
  await przepusc();
  assert.deepEqual(karty.map((k) => k.zdarzenia.filter((z) => z.startsWith('sygnał pozniej')).length), [0, 0, 1]);
});

test('ticks while the lock is awaited fire nothing twice; the holder fires what is due when it gets the lock', async () => {
  const zamki = zrobZamki();
  const zegar = { t: 10_000 };
  const karta = zrobKarte(zamki, [{ nazwa: 'a', koniec: 10_000 }, { nazwa: 'b', koniec: 10_400 }], zegar, true);
  // another tab holds the lock for a while
  /** @type {() => void} */
  let pusc = () => {};
  zamki.request(NAZWA_ZAMKA, () => new Promise((r) => { pusc = () => r(undefined); }));
  karta.odpal(zegar.t);
  zegar.t = 10_500;
  karta.odpal(zegar.t);
  karta.odpal(zegar.t);
  await przepusc();
  assert.deepEqual(karta.zdarzenia, [], 'nothing while the other tab holds the lock');
  pusc();
  await przepusc();
  assert.deepEqual(karta.zdarzenia, ['zapis a,b', 'sygnał a', 'sygnał b'], 'stored once, signalled once the lock is let go');
  karta.odpal(zegar.t);
  await przepusc();
  assert.equal(karta.zdarzenia.length, 3);
});

test('without locks, or when the engine refuses them, a tick fires at once as it always did', async () => {
  for (const [opis, zamki] of /** @type {const} */ ([['no locks', null], ['refused', zrobZamki({ odmawia: true })]])) {
    const zegar = { t: 10_000 };
    const karta = zrobKarte(zamki, [{ nazwa: 'a', koniec: 9_000 }, { nazwa: 'b', koniec: 20_000 }], zegar);
    karta.odpal(zegar.t);
    await przepusc();
    karta.odpal(zegar.t);
    await przepusc();
    assert.deepEqual(karta.zdarzenia, ['zapis a', 'sygnał a'], opis);
  }
});
