// (The full 200-alarm soak of the firing decision is in terminy.test.mjs; drawing a
// countdown costs about a millisecond here, so this one is smaller.)
// The real ticker (with the real signalling and settings modules) on a tiny stand-in
// DOM, driven by the page's injectable clock: it fires every alarm once, keeps the list
// sorted, never throws, and writes the settings record once per tick that fires.
import { test } from 'node:test';
import assert from 'node:assert/strict';

class Wezel {
  /** @param {string} tag */
  constructor(tag) {
    this.tag = tag;
    this.className = '';
    this.textContent = '';
    this.title = '';
    /** @type {Record<string, string>} */
    this.style = {};
    /** @type {Record<string, string>} */
    this.atrybuty = {};
    /** @type {Wezel[]} */
    this.dzieci = [];
  }
  /** @param {...Wezel} w */
  append(...w) {
    this.dzieci.push(...w);
  }
  /** @param {...Wezel} w */
  replaceChildren(...w) {
    this.dzieci = w;
  }
  /** @param {string} k @param {string} v */
  setAttribute(k, v) {
    this.atrybuty[k] = v;
  }
  get children() {
    return this.dzieci;
  }
}

const kontener = new Wezel('div');
/** @type {string[]} */
const zapisy = [];
/** @type {string[]} */
const powiadomienia = [];
Object.assign(globalThis, {
  document: {
    title: 'Agrolik 2.0 — kalkulator Farmeramy',
    /** @param {string} id */
    getElementById: (id) => (id === 'alarmy' ? kontener : null),
    /** @param {string} tag */
    createElement: (tag) => new Wezel(tag),
    querySelector: () => null,
  },
  window: {
    localStorage: {
      /** @param {string} k */
      getItem: (k) => (k === 'ag2' ? zapisy.at(-1) ?? null : null),
      /** @param {string} k @param {string} v */
      setItem: (k, v) => { if (k === 'ag2') zapisy.push(v); },
    },
  },
  Notification: class {
    static permission = 'granted';
    /** @param {string} _t @param {{body: string}} o */
    constructor(_t, o) {
      powiadomienia.push(o.body);
    }
  },
  // the blink's timer is not what is tested here
  setInterval: () => 1,
  clearInterval: () => {},
  // the catalog list schedules its slices on a message port, which would keep Node
  // running after the test; without one it takes its timer fallback
  MessageChannel: undefined,
});

const { wartosci: ustawienia } = await import('../../page/store/wartosci.js');
const { zegar } = await import('../../page/zegar.js');
const { tykaj, rysujAlarmy } = await import('../../page/alarms/odliczania.js');

/** @param {number} seed */
function losowe(seed) {
  let s = seed;
  return () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
}

test('sixty alarms under a clock that jumps forward by hours and back by minutes', () => {
  const los = losowe(7);
  const start = Date.UTC(2026, 11, 16, 8, 0, 0);
  ustawienia.alarmy = Array.from({ length: 60 }, (_, i) => ({
    nazwa: 'Alarm ' + i,
    koniec: start + Math.floor(los() * 30 * 3600_000),
  }));
  let teraz = start;
  zegar.teraz = () => teraz;
  rysujAlarmy();
  let tykiZOdpaleniem = 0;
  for (let krok = 0; krok < 40; krok++) {
    const r = los();
    teraz += r < 0.3 ? 1000 : r < 0.8 ? Math.floor(los() * 4 * 3600_000) : -Math.floor(los() * 20 * 60_000);
    const przed = powiadomienia.length;
    assert.doesNotThrow(() => tykaj());
    if (powiadomienia.length > przed) tykiZOdpaleniem++;
    for (let i = 1; i < ustawienia.alarmy.length; i++) assert.ok(ustawienia.alarmy[i - 1].koniec <= ustawienia.alarmy[i].koniec);
    // the delete buttons' indexes follow the list
    kontener.dzieci.forEach((w, i) => assert.equal(w.dzieci[2].atrybuty['data-alarm'], String(i)));
  }
  teraz = start + 31 * 3600_000;
  const przed = powiadomienia.length;
  tykaj();
  if (powiadomienia.length > przed) tykiZOdpaleniem++;
  const oczekiwane = [...ustawienia.alarmy].sort((a, b) => a.koniec - b.koniec).map((a) => a.nazwa + ' — gotowe do zbioru!');
  assert.deepEqual(powiadomienia, oczekiwane, 'each alarm once, in due-time order');
  assert.ok(ustawienia.alarmy.every((a) => a.powiadomiono === true));
  assert.equal(zapisy.length, tykiZOdpaleniem, 'one save per tick that fires');
  assert.ok(JSON.parse(zapisy.at(-1) ?? '{}').alarmy.every((/** @type {any} */ a) => a.powiadomiono === true), 'every mark stored');
  assert.ok(kontener.dzieci.every((w) => w.className === 'alarm gotowy' && w.dzieci[1].textContent === 'ZBIERAJ'));
  zegar.teraz = () => Date.now();
});
test.after?.(() => {});
setTimeout(() => { console.error(process._getActiveHandles().map(h => h.constructor.name), process._getActiveRequests().length); }, 3000).unref();
