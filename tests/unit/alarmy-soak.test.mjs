// A whole day of the real ticker against an injected clock: 200 alarms set over the
// day (many due in the same second, some set in the very tick in which others fire,
// a few cancelled), the user deleting harvested rows, a laptop that sleeps for hours
// and a clock corrected backwards by minutes. Every alarm must fire exactly once, at
// the first tick at or after its due time, earliest first within a tick; the list
// must stay sorted with its delete indexes true; the ticker must never throw; and a
// tick writes the settings record once when it fires something (the marks), never else.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';

import { wartosci as ustawienia } from '../../page/store/wartosci.js';
import { zegar } from '../../page/zegar.js';
import { losowe } from '../../tools/losowe.mjs';

// --- the page's surroundings, reduced to what the alarm list touches ----------------

class Element {
  constructor(tag) {
    this.tag = tag;
    this.className = '';
    this.textContent = '';
    this.title = '';
    this.style = {};
    this.attrs = {};
    this.children = [];
  }
  setAttribute(k, v) { this.attrs[k] = String(v); }
  getAttribute(k) { return this.attrs[k] ?? null; }
  append(...c) { this.children.push(...c); }
  replaceChildren(...c) { this.children = c; }
  contains(e) { return e === this || this.children.some((c) => c === e || c.contains?.(e)); }
}
const kontener = new Element('div');
globalThis.document = /** @type {any} */ ({
  title: 'Agrolik 2.0 — kalkulator Farmeramy',
  createElement: (tag) => new Element(tag),
  getElementById: (id) => (id === 'alarmy' ? kontener : null),
  querySelector: () => null,
});

let zapisy = 0;
const magazyn = new Map();
globalThis.window = /** @type {any} */ ({
  localStorage: { getItem: (k) => magazyn.get(k) ?? null, setItem: (k, v) => { zapisy++; magazyn.set(k, v); } },
});

/** @type {{nazwa: string, teraz: number, tik: number}[]} every notification shown */
const powiadomienia = [];
let tik = 0;
let czas = 0;
globalThis.Notification = /** @type {any} */ (class {
  static permission = 'granted';
  static requestPermission() { return Promise.resolve('granted'); }
  constructor(tytul, { body }) {
    assert.equal(tytul, 'Agrolik');
    powiadomienia.push({ nazwa: body.replace(/ — gotowe do zbioru!$/, ''), teraz: czas, tik });
  }
});

// The list writes every due time with a fresh date formatter on every tick; a day of
// ticks is quicker with one formatter per set of options (same output).
const PrawdziwyFormat = Intl.DateTimeFormat;
const formaty = new Map();
Intl.DateTimeFormat = /** @type {any} */ (function (loc, opcje) {
  const k = JSON.stringify([loc, opcje]);
  if (!formaty.has(k)) formaty.set(k, new PrawdziwyFormat(loc, opcje));
  return formaty.get(k);
});

const { tykaj, dodajAlarm, usunAlarm, rysujAlarmy } = await import('../../page/alarms/odliczania.js');
// The page draws the list again on the store's notice of a change of the alarms.
const { naZmiane } = await import('../../page/store/magazyn.js');
naZmiane((z) => { if (z.co.includes('alarmy')) rysujAlarmy(); });

// --- the day ----------------------------------------------------------------------

const SEK = 1000;
const MIN = 60 * SEK;
const GODZ = 60 * MIN;
// 06:00:00.437 in Warsaw: ticks fall mid-second, so alarms due in the same second
// land on either side of a tick.
const START = Date.UTC(2026, 4, 4, 4, 0, 0) + 437;

// Clock jumps, by hour of the day: [when, by how much].
const SKOKI = [
  [3.5 * GODZ, +3 * GODZ + 20 * MIN],   // lid closed at 09:30, opened at 12:50
  [8 * GODZ, -7 * MIN],                 // clock corrected at 14:00
  [9.5 * GODZ, -40 * SEK],              // and again, just after a burst fired
  [11 * GODZ, +1 * GODZ + 45 * MIN],    // another sleep
  [14 * GODZ, -2 * MIN],
  [16.5 * GODZ, +5 * GODZ],             // the night
];

test('a day of 200 alarms with sleeps and clock corrections: each fires once, in order, one save per firing tick', (t) => {
  mock.timers.enable({ apis: ['setInterval'] });
  const los = losowe(20260504);
  czas = START;
  zegar.teraz = () => czas;
  ustawienia.dzwiekAlarmu = '';
  ustawienia.alarmy = [];

  /** @type {Map<string, {koniec: number, utworzone: number, kolejnosc: number, anulowane?: boolean}>} */
  const alarmy = new Map();
  let kolejnosc = 0;
  const zapamietaj = (a) => alarmy.set(a.nazwa, { koniec: a.koniec, utworzone: tik, kolejnosc: kolejnosc++ });

  // Brought back from the last run: two due while the program was closed, one that had
  // already fired (must not fire again) and one due tomorrow.
  for (const a of [
    { nazwa: 'Zaległy 1', koniec: START - 59 * MIN },
    { nazwa: 'Zaległy 2', koniec: START - 1 },
    { nazwa: 'Jutrzejszy', koniec: START + 26 * GODZ },
  ]) { ustawienia.alarmy.push(a); zapamietaj(a); }
  ustawienia.alarmy.push({ nazwa: 'Odpalony wczoraj', koniec: START - 30 * MIN, powiadomiono: true });
  rysujAlarmy();

  const ustaw = (nazwa, koniec) => {
    const a = { nazwa, koniec };
    ustawienia.alarmy.push(a);
    zapamietaj(a);
    rysujAlarmy();
  };
  /** "Ustaw alarm" on the card of a crop growing `sek` seconds. */
  const ustawZKarty = (n, sek) => {
    const karta = {
      wybrana: /** @type {any} */ ({ n, t: 'uprawy', f: 'glowna', pd: 1, plon: 2, sek, cena: 1, lvl: 1, pole: '1x1' }),
      wariant: '0', mods: {}, pola: 1, poleR: '2x2',
    };
    const przed = zapisy;
    dodajAlarm(karta);
    assert.equal(zapisy, przed + 1, 'setting an alarm saves once');
    zapamietaj(ustawienia.alarmy.find((a) => a.nazwa === `${n} (pole 2×2)`));
  };

  let nr = 0;
  let skok = 0;
  let ostatniaSeria = -Infinity;
  let zKarty = 0;
  let skasowane = 0;
  let anulowane = 0;
  const KONIEC = START + 24 * GODZ;

  while (czas < KONIEC) {
    // A burst of alarms every 20 minutes or so: several due in the very same second,
    // some in the same second at other milliseconds, fractions included.
    if (nr < 152 && czas - ostatniaSeria >= 20 * MIN) {
      ostatniaSeria = czas;
      const termin = czas + Math.floor(los() * 40 * MIN);
      const ile = 3 + Math.floor(los() * 4);
      for (let k = 0; k < ile && nr < 152; k++) {
        const przesun = k < 2 ? 0 : [0, 250.5, 999, 1000 + los() * 3 * GODZ][Math.floor(los() * 4)];
        ustaw(`Alarm ${++nr}`, Math.floor(termin / SEK) * SEK + przesun);
      }
    }

    const przed = zapisy;
    const odpalonePrzed = powiadomienia.length;
    tykaj();
    const teraz = powiadomienia.slice(odpalonePrzed);
    assert.equal(zapisy - przed, teraz.length ? 1 : 0, 'a tick that fires saves once, any other tick nothing');
    if (teraz.length) {
      const zapisane = JSON.parse(magazyn.get('ag2')).alarmy;
      for (const p of teraz) assert.ok(zapisane.some((a) => a.nazwa === p.nazwa && a.powiadomiono === true), `${p.nazwa} stored as fired`);
    }

    // Set from the card in the very tick in which others fired: some due at once.
    if (teraz.length > 0 && zKarty < 45) {
      ustawZKarty(`Uprawa ${++zKarty}`, [1, 1, 30, 60, 600, 5400][zKarty % 6]);
    }
    // Now and then the user harvests: a fired row goes. Rarely a pending one is cancelled.
    if (los() < 0.02) {
      const i = ustawienia.alarmy.findIndex((a) => a.powiadomiono);
      if (i >= 0) { usunAlarm(i); skasowane++; }
    }
    if (los() < 0.0004 && anulowane < 5) {
      const i = ustawienia.alarmy.findIndex((a) => !a.powiadomiono && a.koniec > czas + MIN);
      if (i >= 0) {
        alarmy.get(ustawienia.alarmy[i].nazwa).anulowane = true;
        usunAlarm(i);
        anulowane++;
      }
    }

    // The list is kept sorted, and its drawing shows it with true delete indexes.
    for (let i = 1; i < ustawienia.alarmy.length; i++) assert.ok(ustawienia.alarmy[i - 1].koniec <= ustawienia.alarmy[i].koniec, 'sorted');
    if (ustawienia.alarmy.length) {
      assert.deepEqual(kontener.children.map((w) => w.children[2].getAttribute('data-alarm')), ustawienia.alarmy.map((_, i) => String(i)));
      assert.deepEqual(kontener.children.map((w) => w.children[0].children[0].textContent), ustawienia.alarmy.map((a) => a.nazwa));
    }

    tik++;
    mock.timers.tick(SEK); // the title blink runs beside the ticker
    const [kiedy, oIle] = SKOKI[skok] ?? [Infinity, 0];
    if (czas - START >= kiedy) {
      czas += oIle;
      skok++;
    }
    czas += SEK;
  }
  // The rest of tomorrow's alarm: one more tick a day later.
  czas = START + 27 * GODZ;
  tykaj();

  assert.equal(skok, SKOKI.length, 'every clock jump happened');
  // 3 brought back, 152 set in bursts, 45 from the card.
  assert.equal(alarmy.size, 200, '200 alarms were set or brought back');
  assert.ok(zKarty >= 40 && skasowane > 20 && anulowane > 0, `${zKarty} from the card, ${skasowane} deleted, ${anulowane} cancelled`);

  // Exactly once each (the one fired yesterday never again, the cancelled never).
  const ile = new Map();
  for (const p of powiadomienia) ile.set(p.nazwa, (ile.get(p.nazwa) ?? 0) + 1);
  assert.equal(ile.get('Odpalony wczoraj'), undefined);
  for (const [nazwa, a] of alarmy) assert.equal(ile.get(nazwa) ?? 0, a.anulowane ? 0 : 1, nazwa);

  // At the first tick at or after the due time, never before; earliest first in a tick.
  const zTiku = new Map();
  for (const p of powiadomienia) {
    const a = alarmy.get(p.nazwa);
    assert.ok(p.teraz >= a.koniec, `${p.nazwa} not early`);
    if (!zTiku.has(p.tik)) zTiku.set(p.tik, []);
    zTiku.get(p.tik).push(a);
  }
  for (const grupa of zTiku.values()) {
    for (let i = 1; i < grupa.length; i++) {
      const [x, y] = [grupa[i - 1], grupa[i]];
      assert.ok(x.koniec < y.koniec || (x.koniec === y.koniec && x.kolejnosc < y.kolejnosc), 'due-time order, ties as set');
    }
  }
  // Late only by the tick itself, or by a sleep.
  const pozne = powiadomienia.filter((p) => p.teraz - alarmy.get(p.nazwa).koniec >= SEK);
  assert.ok(pozne.every((p) => p.nazwa.startsWith('Zaległy') || p.nazwa === 'Jutrzejszy' || [0, 3, 5].some((s) => {
    const [kiedy, oIle] = SKOKI[s];
    const k = alarmy.get(p.nazwa).koniec;
    return k >= START + kiedy && k <= START + kiedy + oIle + SEK * 10;
  })), 'only sleeps delay an alarm');

  // Many fired together: after the long sleep, and in same-second groups.
  const najwiecej = Math.max(...[...zTiku.values()].map((g) => g.length));
  assert.ok(najwiecej >= 10);
  const wTejSekundzie = new Map();
  for (const a of alarmy.values()) wTejSekundzie.set(Math.floor(a.koniec / SEK), (wTejSekundzie.get(Math.floor(a.koniec / SEK)) ?? 0) + 1);
  t.diagnostic(`${alarmy.size} alarms, ${powiadomienia.length} fired over ${tik} ticks, ${anulowane} cancelled, ${skasowane} deleted; `
    + `${[...wTejSekundzie.values()].filter((n) => n > 1).length} seconds with several due; most fired in one tick: ${najwiecej}; clock jumps: ${SKOKI.length}`);
  mock.timers.reset();
  Intl.DateTimeFormat = PrawdziwyFormat;
});
