// Alarms in the real browser: setting and deleting them, the sorted list with its
// countdowns, firing under a controlled clock (sound, title blink, notifications),
// and the calendar file as a calendar program reads it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import ICAL from 'ical.js';
import { srodowiskoTestowe, poOdpaleniu, ROOT } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
const TYTUL = 'Agrolik 2.0 — kalkulator Farmeramy';
const PUSTO = 'Nie masz jeszcze żadnych odliczań. Wybierz pozycję i kliknij „Ustaw alarm”.';
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const MIN = 60_000;

const env = srodowiskoTestowe(KATALOG);

/**
 * Stand-ins installed before the page's own script: a Notification with a chosen
 * permission that records what is shown and asked, a record of every play() (which
 * player, which source, from where), of every write to local storage, and of the sound
 * fetches. The stored record, when given, is put in place once.
 */
function przygotowanie({ zgoda = 'granted', rekord = /** @type {object|null} */ (null) } = {}) {
  return /** @param {import('playwright-core').Page} p */ async (p) => {
    // the page starts at T0 exactly, on a stopped clock: each test moves it on
    await p.clock.install({ time: T0 - 1000 });
    await p.clock.pauseAt(T0);
    await p.addInitScript(
      ({ zgoda, rekord }) => {
        if (rekord && !sessionStorage.getItem('zasiane')) {
          localStorage.setItem('ag2', rekord);
          sessionStorage.setItem('zasiane', '1');
        }
        const w = /** @type {any} */ (window);
        w.__powiadomienia = [];
        w.__prosby = 0;
        w.__zapisy = [];
        w.__odtworzenia = [];
        w.__pobrane = 0;
        w.__gracze = [];
        class Powiadomienie {
          static permission = zgoda;
          static requestPermission() {
            w.__prosby++;
            return Promise.resolve(zgoda);
          }
          constructor(/** @type {string} */ tytul, /** @type {any} */ opcje) {
            w.__powiadomienia.push({ tytul, opcje });
          }
        }
        w.Notification = Powiadomienie;
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (k, v) {
          if (k === 'ag2') w.__zapisy.push(v);
          return setItem.call(this, k, v);
        };
        const play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () {
          if (!w.__gracze.includes(this)) w.__gracze.push(this);
          w.__odtworzenia.push({ gracz: w.__gracze.indexOf(this), src: this.src, od: this.currentTime });
          return play.call(this).catch(() => {});
        };
        const f = window.fetch;
        window.fetch = (...a) =>
          f(...a).then((r) => {
            w.__pobrane++;
            return r;
          });
      },
      { zgoda, rekord: rekord ? JSON.stringify(rekord) : null },
    );
  };
}

/** @param {object[]} alarmy @param {string} [dzwiek] */
function rekordZ(alarmy, dzwiek = 'dzwieki/kogut.mp3') {
  return {
    profile: [{ nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} }],
    aktywnyProfil: 0, eventowe: [], dzwiek, alarmy,
  };
}

/**
 * What the window has shown, once any firing under way is done.
 * @param {import('playwright-core').Page} page
 */
const okno = async (page) => (await poOdpaleniu(page), page.evaluate(() => {
  const w = /** @type {any} */ (window);
  return {
    powiadomienia: w.__powiadomienia.map((/** @type {any} */ p) => [p.tytul, p.opcje?.body]),
    prosby: w.__prosby, zapisy: w.__zapisy.length, odtworzenia: w.__odtworzenia,
    gracze: w.__gracze.length, pobrane: w.__pobrane, tytul: document.title,
  };
}));

/**
 * The page's stopped clock run on by `ms`, then whatever firing its ticker started let
 * finish.
 * @param {import('playwright-core').Page} page
 * @param {number} ms
 */
async function uplyw(page, ms) {
  await page.clock.runFor(ms);
  await poOdpaleniu(page);
}

/** The rows of the alarm list as the user reads them. */
const wiersze = (/** @type {import('playwright-core').Page} */ page) => page.$$eval('#alarmy > *', (els) =>
  els.map((e) => ({
    klasa: e.className,
    nazwa: e.querySelector('b')?.textContent ?? null,
    dop: e.querySelector('.dop')?.textContent ?? null,
    odlicz: e.querySelector('.odlicz')?.textContent ?? null,
    indeks: e.querySelector('[data-alarm]')?.getAttribute('data-alarm') ?? null,
    tekst: e.textContent,
  })));

/** A real wait (the page's clock is fake): until `warunek` holds in the page. */
async function poczekaj(page, warunek, arg) {
  for (let i = 0; i < 200; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail('the page never reached: ' + String(warunek));
}

/** Lets the page finish what is queued behind a resolved fetch (a real task, not a timer). */
const przepusc = (/** @type {import('playwright-core').Page} */ page) => page.evaluate(() => new Promise((r) => {
  const k = new MessageChannel();
  k.port1.onmessage = () => r(undefined);
  k.port2.postMessage(0);
}));

/** Picks an item through the search box, so its row is drawn wherever it stands in the list. */
async function wybierz(page, n, t) {
  await page.locator('#szukajka').fill(n);
  await page.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"][data-t="${t}"]`).first().click();
}

test('an alarm 59 minutes overdue fires at the first tick; one an hour overdue is dropped into the note; firing stores the mark once', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: rekordZ([
        { nazwa: 'Godzina temu', koniec: T0 - 60 * MIN },
        { nazwa: 'Już zebrane', koniec: T0 - 30 * MIN, powiadomiono: true },
        { nazwa: 'Pszenica (pole 2×2)', koniec: T0 - 59 * MIN },
      ]),
    }),
  });
  assert.deepEqual((await wiersze(page)).map((w) => [w.nazwa, w.klasa, w.odlicz]), [
    ['Pszenica (pole 2×2)', 'alarm gotowy', 'ZBIERAJ'],
    ['Już zebrane', 'alarm gotowy', 'ZBIERAJ'],
  ]);
  assert.deepEqual((await okno(page)).powiadomienia, [], 'nothing fires before the first tick');
  assert.equal(await page.locator('#zalegleAlarmy li').textContent(), 'Godzina temu — czw., 12:00:00');
  assert.equal((await okno(page)).zapisy, 1, 'the note is stored at start');
  await uplyw(page, 1000);
  let o = await okno(page);
  assert.deepEqual(o.powiadomienia, [['Agrolik', 'Pszenica (pole 2×2) — gotowe do zbioru!']]);
  assert.equal(o.tytul, TYTUL, 'the title changes a second after firing');
  await uplyw(page, 1000);
  assert.equal((await okno(page)).tytul, '🔔 Pszenica (pole 2×2) — zbieraj!');
  // the sound comes through a blob made from the served file
  await poczekaj(page, () => /** @type {any} */ (window).__odtworzenia.length > 0);
  o = await okno(page);
  assert.equal(o.odtworzenia.length, 1);
  assert.match(o.odtworzenia[0].src, /^blob:/);
  assert.equal(await page.evaluate(() => /** @type {any} */ (window).__gracze[0].volume), 0.8);
  // and the browser really decodes it: the rooster lasts about ten seconds
  await poczekaj(page, () => /** @type {any} */ (window).__gracze[0].readyState >= 1);
  const dlugosc = await page.evaluate(() => /** @type {any} */ (window).__gracze[0].duration);
  assert.ok(dlugosc > 9.9 && dlugosc < 10.2, `duration ${dlugosc}`);
  await uplyw(page, 10_000);
  o = await okno(page);
  assert.equal(o.powiadomienia.length, 1, 'fired once only');
  assert.equal(o.zapisy, 2, 'firing saved once, and no tick after it');
  const zapisane = await page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null').alarmy);
  assert.deepEqual(zapisane.map((/** @type {any} */ a) => [a.nazwa, a.powiadomiono]), [
    ['Pszenica (pole 2×2)', true], ['Już zebrane', true]]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('two alarms due in the same tick: earliest first, one sound restarted, one blink, two notifications', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: rekordZ([
        { nazwa: 'Drugi', koniec: T0 + 500 },
        { nazwa: 'Pierwszy', koniec: T0 + 300.5 },
        { nazwa: 'Później', koniec: T0 + 5 * MIN },
      ], 'dzwieki/krowa.mp3'),
    }),
  });
  assert.deepEqual((await wiersze(page)).map((w) => [w.nazwa, w.klasa, w.odlicz]), [
    ['Pierwszy', 'alarm', '00:00:00'],
    ['Drugi', 'alarm', '00:00:01'],
    ['Później', 'alarm', '00:05:00'],
  ]);
  await uplyw(page, 1000);
  assert.deepEqual((await okno(page)).powiadomienia, [
    ['Agrolik', 'Pierwszy — gotowe do zbioru!'],
    ['Agrolik', 'Drugi — gotowe do zbioru!'],
  ]);
  /** @type {string[]} */
  const tytuly = [];
  for (let i = 0; i < 4; i++) {
    await uplyw(page, 1000);
    tytuly.push((await okno(page)).tytul);
  }
  assert.deepEqual(tytuly, ['🔔 Pierwszy — zbieraj!', TYTUL, '🔔 Pierwszy — zbieraj!', TYTUL]);
  await poczekaj(page, () => /** @type {any} */ (window).__odtworzenia.length > 0);
  await przepusc(page);
  const o = await okno(page);
  assert.equal(o.gracze, 1, 'one player');
  assert.equal(o.pobrane, 1, 'one fetch of the sound');
  assert.ok(o.odtworzenia.every((/** @type {any} */ x) => x.gracz === 0 && x.od === 0));
  assert.deepEqual((await wiersze(page)).map((w) => w.klasa), ['alarm gotowy', 'alarm gotowy', 'alarm']);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('the blink ends by itself at its 41st tick, and at once on a click', async () => {
  const page = await env.strona({ przedStartem: przygotowanie({ rekord: rekordZ([{ nazwa: 'Krowa', koniec: T0 }]) }) });
  await uplyw(page, 1000); // the ticker fires the alarm
  /** @type {string[]} */
  const tytuly = [];
  for (let i = 1; i <= 43; i++) {
    await uplyw(page, 1000);
    tytuly.push(await page.title());
  }
  const alarm = '🔔 Krowa — zbieraj!';
  assert.deepEqual(tytuly.slice(0, 40), Array.from({ length: 40 }, (_, i) => (i % 2 === 0 ? alarm : TYTUL)));
  assert.deepEqual(tytuly.slice(40), [TYTUL, TYTUL, TYTUL]);
  await page.context().close();

  const druga = await env.strona({
    przedStartem: przygotowanie({ rekord: rekordZ([{ nazwa: 'Kogut', koniec: T0 }], '') }),
  });
  await uplyw(druga, 1000); // the ticker fires the alarm
  await uplyw(druga, 1000);
  assert.equal(await druga.title(), '🔔 Kogut — zbieraj!');
  await druga.locator('#alarmy .alarm b').click();
  assert.equal(await druga.title(), TYTUL);
  await uplyw(druga, 5000);
  assert.equal(await druga.title(), TYTUL, 'a stopped blink stays stopped');
  const o = await okno(druga);
  assert.deepEqual(o.powiadomienia, [['Agrolik', 'Kogut — gotowe do zbioru!']], '"no sound" still notifies');
  assert.equal(o.pobrane + o.odtworzenia.length, 0, '"no sound" plays nothing');
  assert.deepEqual(env.bledy, []);
  await druga.context().close();
});

test('a stored sound path the page does not carry reads as the first sound: it plays, and the path is never fetched', async () => {
  /** @type {string[]} */
  const zadania = [];
  const page = await env.strona({
    przedStartem: async (p) => {
      p.on('request', (r) => zadania.push(r.url()));
      await przygotowanie({ rekord: rekordZ([{ nazwa: 'Cisza', koniec: T0 }], 'dzwieki/nie-ma-takiego.mp3') })(p);
    },
  });
  await uplyw(page, 1000);
  await poczekaj(page, () => /** @type {any} */ (window).__pobrane > 0);
  await przepusc(page);
  await przepusc(page);
  const o = await okno(page);
  assert.equal(o.odtworzenia.length, 1);
  assert.deepEqual(zadania.filter((u) => u.includes('nie-ma-takiego')), []);
  assert.equal(o.powiadomienia.length, 1);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('setting alarms names them with the variant or field size, asks for permission, saves; deleting saves too', async () => {
  const page = await env.strona({ przedStartem: przygotowanie({ zgoda: 'default' }) });
  assert.deepEqual((await wiersze(page)).map((w) => w.tekst), [PUSTO]);
  await uplyw(page, 1500);

  await wybierz(page, 'Cypryśnik bagienny', 'drzewa');
  await page.locator('[data-wariant="1"]').click();
  await page.locator('#ustawAlarm').click();
  await wybierz(page, 'Pszenica', 'uprawy');
  await page.locator('[data-rozmiarpola="2x1"]').click();
  await page.locator('#ustawAlarm').click();
  await wybierz(page, 'Surmia', 'drzewa');
  await page.locator('#ustawAlarm').click();

  let w = await wiersze(page);
  assert.deepEqual(w.map((x) => [x.nazwa, x.klasa, x.odlicz, x.indeks]), [
    ['Pszenica (pole 2×1)', 'alarm', '00:10:00', '0'],
    ['Cypryśnik bagienny XL', 'alarm', '16:15:00', '1'],
    ['Surmia', 'alarm', '20:00:00', '2'],
  ]);
  // Warsaw time, an hour ahead of UTC in December
  assert.equal(w[0].dop, 'zbiór o czw., 13:10:01');
  assert.equal(w[1].dop, 'zbiór o pt., 05:15:01');
  let o = await okno(page);
  assert.equal(o.prosby, 3, 'asked at each alarm while the answer is undecided');
  assert.equal(o.zapisy, 3);
  const zapisane = () => page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null').alarmy);
  assert.deepEqual((await zapisane()).map((/** @type {any} */ a) => [a.nazwa, a.koniec - (T0 + 1500)]), [
    // kept in the order of the last drawing, then the new one
    ['Pszenica (pole 2×1)', 600_000],
    ['Cypryśnik bagienny XL', 58_500_000],
    ['Surmia', 72_000_000],
  ]);

  await uplyw(page, 2000);
  w = await wiersze(page);
  // the last tick was at T0 + 3000: 598.5 s left, written rounded
  assert.deepEqual(w.map((x) => x.odlicz), ['00:09:59', '16:14:59', '19:59:59']);

  await page.locator('#alarmy [data-alarm="1"]').click();
  assert.deepEqual((await wiersze(page)).map((x) => [x.nazwa, x.indeks]), [['Pszenica (pole 2×1)', '0'], ['Surmia', '1']]);
  assert.deepEqual((await zapisane()).map((/** @type {any} */ a) => a.nazwa), ['Pszenica (pole 2×1)', 'Surmia']);
  await page.locator('#alarmy [data-alarm="0"]').click();
  await page.locator('#alarmy [data-alarm="0"]').click();
  assert.deepEqual((await wiersze(page)).map((x) => x.tekst), [PUSTO]);
  assert.deepEqual(await zapisane(), []);
  o = await okno(page);
  assert.equal(o.zapisy, 6);
  assert.deepEqual(o.powiadomienia, []);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('with permission already decided, setting an alarm asks nothing; the ready tile follows the clock', async () => {
  for (const zgoda of ['granted', 'denied']) {
    const page = await env.strona({ przedStartem: przygotowanie({ zgoda }) });
    await uplyw(page, 1);
    await wybierz(page, 'Pszenica', 'uprawy');
    const termin = page.locator('#karta .kafelki > .kafel:last-child .wart');
    const przed = await termin.textContent();
    await page.locator('#ustawAlarm').click();
    assert.equal((await okno(page)).prosby, 0);
    await uplyw(page, 2000);
    assert.notEqual(await termin.textContent(), przed, 'the ticker moves the ready time on');
    assert.deepEqual((await wiersze(page)).map((x) => x.odlicz), ['00:09:58']);
    await page.context().close();
  }
});

test('the mill feed without time data: an alarm due a second later; its card left alone by the ticker', async () => {
  const page = await env.strona({ przedStartem: przygotowanie() });
  await uplyw(page, 1);
  await wybierz(page, 'Karma dla Misiaczka – wariant testowy', 'mlyn');
  const karta = await page.locator('#karta').innerHTML();
  await page.locator('#ustawAlarm').click();
  assert.deepEqual((await wiersze(page)).map((x) => [x.nazwa, x.odlicz]), [['Karma dla Misiaczka – wariant testowy', '00:00:01']]);
  await uplyw(page, 999); // the tick at T0 + 1000: a millisecond to go
  assert.deepEqual((await wiersze(page)).map((x) => [x.klasa, x.odlicz]), [['alarm', '00:00:00']]);
  assert.deepEqual((await okno(page)).powiadomienia, []);
  await uplyw(page, 1000);
  assert.deepEqual((await okno(page)).powiadomienia, [['Agrolik', 'Karma dla Misiaczka – wariant testowy — gotowe do zbioru!']]);
  await uplyw(page, 3000);
  assert.equal(await page.locator('#karta').innerHTML(), karta);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('the calendar file: name from the item, escaped text that a parser reads back, UTC times', async () => {
  const page = await env.strona({ przedStartem: przygotowanie() });
  await uplyw(page, 2400);
  await wybierz(page, 'Cypryśnik bagienny', 'drzewa');
  await page.locator('[data-wariant="1"]').click();
  await page.locator('#ilePol').fill('3');
  await page.locator('#ilePol').dispatchEvent('change');
  const [pobranie] = await Promise.all([page.waitForEvent('download'), page.locator('#pobierzIcs').click()]);
  assert.equal(pobranie.suggestedFilename(), 'zbior-cypry-nik-bagienny.ics');
  const tekst = readFileSync(/** @type {string} */ (await pobranie.path()), 'utf8');
  const linie = tekst.split('\r\n');
  assert.equal(linie.length, 12);
  assert.ok(!tekst.endsWith('\r\n'));
  assert.equal(linie[4], `UID:${T0 + 2400}@agrolik`);
  assert.deepEqual(linie.slice(0, 4), ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Agrolik 2.0//PL', 'BEGIN:VEVENT']);
  assert.deepEqual(linie.slice(10), ['END:VEVENT', 'END:VCALENDAR']);
  assert.equal(linie[5], 'DTSTAMP:20261217T120002Z');
  assert.equal(linie[9], 'DESCRIPTION:2700\\,00 PD\\, 3 szt.');
  const wyd = new ICAL.Event(new ICAL.Component(ICAL.parse(tekst)).getFirstSubcomponent('vevent'));
  // the item's own name (no " XL"), the figures of the XL variant
  assert.equal(wyd.summary, 'Farmerama — zbiór: Cypryśnik bagienny');
  assert.equal(wyd.description, '2700,00 PD, 3 szt.');
  assert.equal(wyd.startDate.toJSDate().getTime(), T0 + 2000 + 58_500_000);
  assert.equal(wyd.endDate.toJSDate().getTime(), T0 + 2000 + 58_500_000 + 5 * MIN);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('"Odsłuchaj": the same sound restarts; another sound starts while the first plays on', async () => {
  const page = await env.strona({ przedStartem: przygotowanie() });
  await uplyw(page, 1);
  await page.locator('#zarzadzajProfilami').click();
  await page.locator('#testDzwieku').click();
  await poczekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 1);
  await page.locator('#testDzwieku').click();
  await poczekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 2);
  await page.locator('#wyborDzwieku').selectOption('dzwieki/krowa.mp3');
  await page.locator('#testDzwieku').click();
  await poczekaj(page, () => /** @type {any} */ (window).__odtworzenia.length === 3);
  const o = await okno(page);
  assert.deepEqual(o.odtworzenia.map((/** @type {any} */ x) => [x.gracz, x.od]), [[0, 0], [0, 0], [1, 0]]);
  assert.equal(o.pobrane, 2);
  // the rooster was not stopped by the cow
  assert.equal(await page.evaluate(() => /** @type {any} */ (window).__gracze[0].paused), false);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a tick between pressing and releasing the mouse on a delete button keeps the click; keyboard focus stays', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({ rekord: rekordZ([{ nazwa: 'A', koniec: T0 + 60 * MIN }, { nazwa: 'B', koniec: T0 + 90 * MIN }]) }),
  });
  const przycisk = page.locator('#alarmy [data-alarm="1"]');
  await przycisk.focus();
  await uplyw(page, 3000);
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-alarm')), '1');
  assert.deepEqual((await wiersze(page)).map((x) => x.odlicz), ['00:59:57', '01:29:57']);

  const r = /** @type {{x: number, y: number, width: number, height: number}} */ (await przycisk.boundingBox());
  await page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
  await page.mouse.down();
  await uplyw(page, 1000);
  await page.mouse.up();
  assert.deepEqual((await wiersze(page)).map((x) => [x.nazwa, x.odlicz]), [['A', '00:59:56']]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});


test('a stored alarm due beyond any clock is dropped: the valid one is listed, counts down and fires', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: rekordZ([{ nazwa: 'zły', koniec: 1e300 }, { nazwa: 'dobry', koniec: T0 + 60 * MIN }]),
    }),
  });
  assert.deepEqual((await wiersze(page)).map((w) => [w.nazwa, w.dop, w.odlicz, w.indeks]),
    [['dobry', 'zbiór o czw., 14:00:00', '01:00:00', '0']]);
  await uplyw(page, 1000);
  assert.deepEqual((await wiersze(page)).map((w) => w.odlicz), ['00:59:59']);
  // the rest of the page came up too: the list and the card answer
  await wybierz(page, 'Pszenica', 'uprawy');
  assert.equal(await page.locator('#karta h1').textContent(), 'Pszenica');
  await uplyw(page, 59 * MIN);
  assert.deepEqual((await okno(page)).powiadomienia, []);
  await uplyw(page, MIN);
  assert.deepEqual((await okno(page)).powiadomienia, [['Agrolik', 'dobry — gotowe do zbioru!']]);
  assert.deepEqual((await wiersze(page)).map((w) => [w.nazwa, w.klasa, w.odlicz]), [['dobry', 'alarm gotowy', 'ZBIERAJ']]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a drawing that throws costs its own row only: the other alarms, the card and the ticker go on', async () => {
  const pechowy = T0 + 30 * MIN;
  const page = await env.strona({
    przedStartem: async (p) => {
      await przygotowanie({
        rekord: rekordZ([{ nazwa: 'pechowy', koniec: pechowy }, { nazwa: 'dobry', koniec: T0 + 60 * MIN }]),
      })(p);
      // an error nobody foresaw, in the one formatter every row uses
      await p.addInitScript((zly) => {
        const format = /** @type {() => (x: number) => string} */ (
          Object.getOwnPropertyDescriptor(Intl.DateTimeFormat.prototype, 'format')?.get);
        Object.defineProperty(Intl.DateTimeFormat.prototype, 'format', {
          configurable: true,
          get() {
            const f = format.call(this);
            return (/** @type {number} */ x) => {
              if (x === zly) throw new Error('test: formatter failed');
              return f(x);
            };
          },
        });
      }, pechowy);
    },
  });
  const bledy = env.bledy.splice(0);
  assert.ok(bledy.length > 0 && bledy.every((b) => b.includes('test: formatter failed')), bledy.join('\n'));
  let w = await wiersze(page);
  assert.deepEqual(w.map((x) => [x.nazwa, x.indeks]), [['pechowy', '0'], ['dobry', '1']]);
  assert.equal(w[1].dop, 'zbiór o czw., 14:00:00');
  await uplyw(page, 2000);
  w = await wiersze(page);
  assert.deepEqual(w.map((x) => x.odlicz).slice(1), ['00:59:58']);
  await wybierz(page, 'Pszenica', 'uprawy');
  assert.equal(await page.locator('#karta h1').textContent(), 'Pszenica');
  await uplyw(page, 30 * MIN);
  assert.deepEqual((await okno(page)).powiadomienia, [['Agrolik', 'pechowy — gotowe do zbioru!']]);
  // the broken row can still be deleted, and what is saved is right
  await page.locator('#alarmy [data-alarm="0"]').click();
  assert.deepEqual((await wiersze(page)).map((x) => x.nazwa), ['dobry']);
  assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null').alarmy.map((a) => a.nazwa)), ['dobry']);
  await uplyw(page, 30 * MIN);
  assert.deepEqual((await okno(page)).powiadomienia.map((p) => p[1]), ['pechowy — gotowe do zbioru!', 'dobry — gotowe do zbioru!']);
  env.bledy.splice(0);
  await page.context().close();
});

test('an event plant due beyond any clock: figures shown, alarm and calendar refused with the reason; nearer ones allowed', async () => {
  const minuty = (/** @type {number} */ m) => ({ n: `Roślina ${m} min`, sek: m * 60, pd: 10, cena: 1 });
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: {
        ...rekordZ([{ nazwa: 'dobry', koniec: T0 + 60 * MIN }]),
        eventowe: [minuty(200_000_000_000), minuty(5_000_000_000), minuty(30)],
      },
    }),
  });
  const stanKarty = () => page.evaluate(() => ({
    czas: document.querySelector('#karta .duzyczas')?.firstChild?.textContent,
    termin: document.querySelector('#karta .kafel[data-termin] .wart')?.textContent,
    alarm: document.getElementById('ustawAlarm')?.getAttribute('aria-disabled') ?? null,
    ics: document.getElementById('pobierzIcs')?.getAttribute('aria-disabled') ?? null,
    powod: document.getElementById('powodBlokady')?.textContent ?? null,
  }));
  let pobrania = 0;
  page.on('download', () => { pobrania++; });

  await wybierz(page, 'Roślina 200000000000 min', 'uprawy');
  let k = await stanKarty();
  assert.equal(k.czas, '138888888d 21:20:00');
  assert.equal(k.termin, 'poza zakresem zegara');
  assert.deepEqual([k.alarm, k.ics], ['true', 'true']);
  assert.match(/** @type {string} */ (k.powod), /poza zakresem zegara.*alarmu ani wpisu w kalendarzu/);
  // both still take a press, from the keyboard or the mouse, and do nothing
  await page.locator('#ustawAlarm').focus();
  await page.keyboard.press('Enter');
  await page.locator('#pobierzIcs').click({ force: true });
  await uplyw(page, 3000);
  assert.deepEqual((await wiersze(page)).map((w) => w.nazwa), ['dobry'], 'no alarm was added');
  assert.equal((await okno(page)).zapisy, 0, 'nothing was saved');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'pobierzIcs', 'the keyboard keeps its place');

  // some eleven thousand years on: a clock shows it, a calendar cannot
  await wybierz(page, 'Roślina 5000000000 min', 'uprawy');
  k = await stanKarty();
  assert.deepEqual([k.alarm, k.ics], [null, 'true']);
  assert.match(/** @type {string} */ (k.powod), /po roku 9999/);
  await page.locator('#pobierzIcs').click({ force: true });
  await page.locator('#ustawAlarm').click();
  assert.deepEqual((await wiersze(page)).map((w) => w.nazwa), ['dobry', 'Roślina 5000000000 min (pole 2×2)']);

  await wybierz(page, 'Roślina 30 min', 'uprawy');
  k = await stanKarty();
  assert.deepEqual([k.alarm, k.ics, k.powod], [null, null, null]);
  const [pobranie] = await Promise.all([page.waitForEvent('download'), page.locator('#pobierzIcs').click()]);
  const tekst = readFileSync(/** @type {string} */ (await pobranie.path()), 'utf8');
  const wyd = new ICAL.Event(new ICAL.Component(ICAL.parse(tekst)).getFirstSubcomponent('vevent'));
  assert.equal(wyd.startDate.toJSDate().getTime(), T0 + 3000 + 30 * MIN);
  assert.equal(pobrania, 1, 'the refused exports made no file');

  await uplyw(page, 60 * MIN);
  assert.deepEqual((await okno(page)).powiadomienia, [['Agrolik', 'dobry — gotowe do zbioru!']]);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('the moment the window is shown or focused again, overdue alarms fire without waiting for the timer', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: rekordZ([{ nazwa: 'pierwszy', koniec: T0 + 30 * MIN }, { nazwa: 'drugi', koniec: T0 + 40 * MIN }]),
    }),
  });
  /** @param {'visible'|'hidden'} v */
  const widocznosc = (v) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => v === 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  }, v);
  await widocznosc('hidden');
  // a throttled window: the wall clock moves on, no timer runs
  await page.clock.setSystemTime(T0 + 35 * MIN);
  await widocznosc('hidden');
  assert.deepEqual((await okno(page)).powiadomienia, [], 'hiding does not tick');
  await widocznosc('visible');
  assert.deepEqual((await okno(page)).powiadomienia, [['Agrolik', 'pierwszy — gotowe do zbioru!']]);
  assert.deepEqual((await wiersze(page)).map((w) => [w.nazwa, w.odlicz]), [['pierwszy', 'ZBIERAJ'], ['drugi', '00:05:00']]);

  await page.clock.setSystemTime(T0 + 41 * MIN);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  assert.deepEqual((await okno(page)).powiadomienia.map((p) => p[1]), ['pierwszy — gotowe do zbioru!', 'drugi — gotowe do zbioru!']);
  // each fired once: the timer's next tick adds nothing
  await uplyw(page, 2000);
  assert.equal((await okno(page)).powiadomienia.length, 2);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a long name without spaces keeps the countdown and the delete button in the row, at 800 px too', async () => {
  const dluga = 'Superdługanazwabezżadnejspacji'.repeat(6);
  const page = await env.strona({
    viewport: { width: 800, height: 700 },
    przedStartem: przygotowanie({ rekord: rekordZ([{ nazwa: dluga, koniec: T0 + 60 * MIN }, { nazwa: 'krótka', koniec: T0 + 90 * MIN }]) }),
  });
  const uklad = await page.$$eval('#alarmy .alarm', (l) => l.map((w) => {
    const r = w.getBoundingClientRect();
    const x = /** @type {Element} */ (w.querySelector('.skasuj')).getBoundingClientRect();
    const o = /** @type {Element} */ (w.querySelector('.odlicz')).getBoundingClientRect();
    return { wRzedzie: x.right <= r.right && o.right <= x.left, wOknie: r.right <= document.documentElement.clientWidth };
  }));
  assert.deepEqual(uklad, [{ wRzedzie: true, wOknie: true }, { wRzedzie: true, wOknie: true }]);
  assert.equal((await wiersze(page))[0].nazwa, dluga);
  await page.context().close();
});

test('deleting alarms from the keyboard: focus goes to the next delete button, then the previous, then the heading', async () => {
  const page = await env.strona({
    przedStartem: przygotowanie({
      rekord: rekordZ([{ nazwa: 'A', koniec: T0 + 10 * MIN }, { nazwa: 'B', koniec: T0 + 20 * MIN }, { nazwa: 'C', koniec: T0 + 30 * MIN }]),
    }),
  });
  const fokus = () => page.evaluate(() => {
    const a = document.activeElement;
    return a?.getAttribute('aria-label') ?? a?.textContent ?? null;
  });
  await page.locator('#alarmy [data-alarm="0"]').focus();
  await page.keyboard.press('Enter');
  assert.equal(await fokus(), 'Usuń alarm: B');
  await page.keyboard.press('Tab');
  assert.equal(await fokus(), 'Usuń alarm: C');
  await page.keyboard.press('Space');
  assert.equal(await fokus(), 'Usuń alarm: B');
  await page.keyboard.press('Enter');
  assert.equal(await fokus(), 'Alarmy');
  assert.deepEqual((await wiersze(page)).map((w) => w.tekst), [PUSTO]);
  // and from the heading the keyboard goes on down the page
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});
