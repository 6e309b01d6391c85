import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wartosci as ustawienia } from '../../page/store/wartosci.js';

const TYTUL = 'Agrolik 2.0 — kalkulator Farmeramy';
let wersja = 0;
/** A fresh copy of the module, so player and blink state never leak between tests. */
async function sygnal() {
  return import(`../../page/alarms/sygnal.js?t=${++wersja}`);
}


/**
 * Hand-driven repeating timers (the blink uses only setInterval/clearInterval); the
 * built-in mock of this Node version misses a clearInterval made inside a callback.
 */
function recznyZegar() {
  const orig = { setInterval: globalThis.setInterval, clearInterval: globalThis.clearInterval };
  /** @type {Map<number, {fn: () => void, co: number, nast: number}>} */
  const timery = new Map();
  let id = 0;
  let teraz = 0;
  globalThis.setInterval = /** @type {any} */ ((/** @type {() => void} */ fn, /** @type {number} */ co) => {
    timery.set(++id, { fn, co, nast: teraz + co });
    return id;
  });
  globalThis.clearInterval = /** @type {any} */ ((/** @type {number} */ i) => timery.delete(i));
  return {
    /** @param {number} ms */
    tick(ms) {
      const cel = teraz + ms;
      for (;;) {
        let nast = null;
        for (const [k, t] of timery) if (t.nast <= cel && (!nast || t.nast < nast[1].nast)) nast = [k, t];
        if (!nast) break;
        const [, t] = /** @type {[number, {fn: () => void, co: number, nast: number}]} */ (nast);
        teraz = t.nast;
        t.nast += t.co;
        t.fn();
      }
      teraz = cel;
    },
    przywroc() {
      Object.assign(globalThis, orig);
    },
  };
}

const MP3 = new Uint8Array([0x49, 0x44, 0x33, 4, 0, 0, 0, 0, 0, 0]);
const RAMKA = new Uint8Array([0xff, 0xfb, 0x90, 0x64, 0, 0]);
const HTML = new TextEncoder().encode('<!doctype html><html lang="pl">');

test('sound bytes are told from the page that the host sends for unknown paths', async () => {
  const { rozpoznajDzwiek } = await sygnal();
  const cases = [
    [MP3, 'audio/mpeg'],
    [RAMKA, 'audio/mpeg'],
    [new TextEncoder().encode('OggS\0\x02'), 'audio/ogg'],
    [new TextEncoder().encode('RIFF\0\0\0\0WAVEfmt '), 'audio/wav'],
    [HTML, ''],
    [new Uint8Array([0xff, 0xe1, 0, 0]), ''], // sync bits but reserved layer
    [new Uint8Array([]), ''],
  ];
  for (const [b, typ] of cases) assert.equal(rozpoznajDzwiek(b), typ);
});

/** Stand-ins for the webview's Audio and fetch; fetches resolve when the test says so. */
function atrapy() {
  /** @type {{sciezka: string, odpowiedz: (b: Uint8Array, typ?: string) => void}[]} */
  const pobrania = [];
  /** @type {{gracz: any, src: string, od: number}[]} */
  const odtworzenia = [];
  const gracze = /** @type {any[]} */ ([]);
  globalThis.fetch = /** @type {any} */ ((/** @type {string} */ sciezka) =>
    new Promise((res) => {
      pobrania.push({
        sciezka,
        odpowiedz: (b, typ = 'audio/mpeg') =>
          res(/** @type {any} */ (new Response(b, { headers: { 'content-type': typ } }))),
      });
    }));
  globalThis.Audio = /** @type {any} */ (
    class {
      constructor() {
        this.volume = 1;
        this.src = '';
        this.currentTime = 5;
        this.paused = true;
        gracze.push(this);
      }
      play() {
        if (!this.src) return Promise.reject(new Error('no source'));
        this.paused = false;
        odtworzenia.push({ gracz: this, src: this.src, od: this.currentTime });
        this.currentTime = 1.5; // it plays on
        return Promise.reject(new DOMException('refused', 'NotAllowedError'));
      }
      addEventListener() {}
    }
  );
  const poczekaj = () => new Promise((r) => setTimeout(r, 5));
  return { pobrania, odtworzenia, gracze, poczekaj };
}

test('one player per path: same path restarts it (even before its file arrives), a new path plays alongside', async () => {
  const { zagrajAlarm } = await sygnal();
  const { pobrania, odtworzenia, gracze, poczekaj } = atrapy();
  ustawienia.dzwiekAlarmu = 'dzwieki/kogut.mp3';
  zagrajAlarm();
  zagrajAlarm(); // while the fetch is pending: still the same player
  assert.equal(gracze.length, 1);
  assert.equal(gracze[0].volume, 0.8);
  assert.equal(pobrania.length, 1);
  pobrania[0].odpowiedz(MP3);
  await poczekaj();
  assert.equal(odtworzenia.length, 1, 'the pending asks make one play');
  assert.match(odtworzenia[0].src, /^blob:/);
  assert.equal(odtworzenia[0].od, 0);

  zagrajAlarm();
  assert.equal(gracze.length, 1);
  assert.equal(odtworzenia.length, 2);
  assert.equal(odtworzenia[1].od, 0, 'restarted from the beginning');

  ustawienia.dzwiekAlarmu = 'dzwieki/krowa.mp3';
  zagrajAlarm();
  assert.equal(gracze.length, 2);
  assert.equal(gracze[0].paused, false, 'the old sound is not stopped');
  pobrania[1].odpowiedz(MP3);
  await poczekaj();
  assert.equal(odtworzenia.at(-1)?.gracz, gracze[1]);

  ustawienia.dzwiekAlarmu = '';
  zagrajAlarm();
  assert.equal(gracze.length, 2, 'no sound chosen: nothing at all');
  ustawienia.dzwiekAlarmu = 'dzwieki/kogut.mp3';
});

test('a choice the page does not carry is never fetched, and stays silent', async () => {
  for (const wybor of ['dzwieki/nie-ma.mp3', 'http://127.0.0.1:47999/beacon.mp3', 'javascript:alert(1)', 'data:audio/mpeg;base64,AAAA']) {
    const { zagrajAlarm } = await sygnal();
    const { pobrania, odtworzenia, poczekaj } = atrapy();
    ustawienia.dzwiekAlarmu = wybor;
    zagrajAlarm();
    await poczekaj();
    zagrajAlarm();
    assert.equal(pobrania.length, 0, wybor);
    assert.equal(odtworzenia.length, 0, wybor);
  }
  ustawienia.dzwiekAlarmu = 'dzwieki/kogut.mp3';
});

test('a built-in path answered with the page stays silent', async () => {
  for (const [b, typ] of [[HTML, 'text/html'], [HTML, 'application/octet-stream'], [MP3, 'text/html; charset=utf-8']]) {
    const { zagrajAlarm } = await sygnal();
    const { pobrania, odtworzenia, poczekaj } = atrapy();
    ustawienia.dzwiekAlarmu = 'dzwieki/krowa.mp3';
    zagrajAlarm();
    pobrania[0].odpowiedz(/** @type {Uint8Array} */ (b), /** @type {string} */ (typ));
    await poczekaj();
    zagrajAlarm();
    assert.equal(odtworzenia.length, 0);
  }
  ustawienia.dzwiekAlarmu = 'dzwieki/kogut.mp3';
});

test('title blink: 41 ticks from the alarm, first name kept, stop restores the title', async (t) => {
  const zegar = recznyZegar();
  t.after(() => zegar.przywroc());
  globalThis.document = /** @type {any} */ ({ title: TYTUL });
  const { zapamietajTytul, migajTytul, stopMiganie } = await sygnal();
  zapamietajTytul();
  stopMiganie();
  assert.equal(document.title, TYTUL, 'stopping with no blink leaves the title alone');
  document.title = 'inny';
  stopMiganie();
  assert.equal(document.title, 'inny');
  document.title = TYTUL;

  migajTytul('Marchewki (pole 2×2)');
  migajTytul('Drugi');
  /** @type {string[]} */
  const tytuly = [];
  for (let i = 1; i <= 45; i++) {
    zegar.tick(1000);
    tytuly.push(document.title);
  }
  const alarm = '🔔 Marchewki (pole 2×2) — zbieraj!';
  for (let i = 1; i <= 40; i++) assert.equal(tytuly[i - 1], i % 2 ? alarm : TYTUL, `tick ${i}`);
  assert.deepEqual(tytuly.slice(40), [TYTUL, TYTUL, TYTUL, TYTUL, TYTUL]);

  migajTytul('Trzeci');
  zegar.tick(3000);
  assert.equal(document.title, '🔔 Trzeci — zbieraj!');
  stopMiganie();
  assert.equal(document.title, TYTUL);
  zegar.tick(5000);
  assert.equal(document.title, TYTUL, 'a stopped blink stays stopped');
});

test('firing: sound, blink and a notification only when granted; errors pass silently', async (t) => {
  const zegar = recznyZegar();
  t.after(() => zegar.przywroc());
  globalThis.document = /** @type {any} */ ({ title: TYTUL });
  const { odtworzenia, pobrania, poczekaj } = atrapy();
  for (const [zgoda, ile] of [['granted', 1], ['denied', 0], ['default', 0]]) {
    const { odpalAlarm, zapamietajTytul, stopMiganie } = await sygnal();
    zapamietajTytul();
    /** @type {any[]} */
    const powiadomienia = [];
    globalThis.Notification = /** @type {any} */ (
      class {
        static permission = zgoda;
        /** @param {string} tytul @param {any} opcje */
        constructor(tytul, opcje) {
          powiadomienia.push([tytul, opcje]);
        }
        static requestPermission() {
          throw new Error('must not be asked when firing');
        }
      }
    );
    odpalAlarm({ nazwa: 'Krowa', koniec: 0, powiadomiono: true });
    assert.deepEqual(powiadomienia, ile ? [['Agrolik', { body: 'Krowa — gotowe do zbioru!' }]] : []);
    zegar.tick(1000);
    assert.equal(document.title, '🔔 Krowa — zbieraj!');
    stopMiganie();
  }
  assert.equal(pobrania.length, 3);
  pobrania.forEach((p) => p.odpowiedz(MP3));
  await poczekaj();
  assert.equal(odtworzenia.length, 3);

  const { odpalAlarm, stopMiganie } = await sygnal();
  globalThis.Notification = /** @type {any} */ (
    class {
      static permission = 'granted';
      constructor() {
        throw new TypeError('Illegal constructor');
      }
    }
  );
  // @ts-ignore -- no audio facility at all
  delete globalThis.Audio;
  assert.doesNotThrow(() => odpalAlarm({ nazwa: 'X', koniec: 0 }));
  stopMiganie();
  // @ts-ignore
  delete globalThis.Notification;
  assert.doesNotThrow(() => odpalAlarm({ nazwa: 'Y', koniec: 0 }));
  stopMiganie();
});
