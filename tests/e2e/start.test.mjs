// The start's order in the real browser: the first rows are drawn from what the page
// holds at once, and only after the frame that shows them is the store's database
// opened and the desktop program (a stand-in channel) asked what it fired; the rows
// shown are not drawn again when the database's record and the fired list come in, and
// a change made in the first moment after the start is kept in the database as any
// other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { srodowiskoTestowe, ROOT } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
const env = srodowiskoTestowe(KATALOG);

const REKORD = {
  profile: [{ nazwa: 'Farma startu', lvlG: 300, lvlB: 12, runy: {} }],
  aktywnyProfil: 0, eventowe: [], dzwiek: 'dzwieki/krowa.mp3',
  alarmy: [{ nazwa: 'Owies', koniec: Date.now() + 3_600_000 }],
};

/**
 * Notes, before the page's script runs, how many list rows were drawn at the moment the
 * database was opened and the fired list asked for, and every change of the list after
 * its first rows were drawn.
 * @param {{kanal: boolean}} o
 */
function przedStartem({ kanal }) {
  return async (/** @type {import('playwright-core').Page} */ p) => {
    await p.route('**/host/wystrzelone.json', (r) => r.fulfill({ status: 200, contentType: 'application/json', body: '[]' }));
    await p.addInitScript(({ rekord, kanal }) => {
      const w = /** @type {any} */ (window);
      localStorage.setItem('ag2', rekord);
      const wiersze = () => document.querySelectorAll('#lista .poz').length;
      w.__kolejnosc = [];
      w.__zmianyListy = 0;
      const otworz = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function (/** @type {any[]} */ ...a) {
        w.__kolejnosc.push({ co: `baza ${a[0]}`, wiersze: wiersze() });
        return otworz.apply(this, /** @type {any} */ (a));
      };
      const pobierz = window.fetch;
      window.fetch = function (/** @type {any[]} */ ...a) {
        w.__kolejnosc.push({ co: `fetch ${String(a[0])}`, wiersze: wiersze() });
        return pobierz.apply(this, /** @type {any} */ (a));
      };
      w.__wyslane = [];
      if (kanal) w.webkit = { messageHandlers: { agrolik: { postMessage: (/** @type {string} */ t) => w.__wyslane.push(t) } } };
      // Once rows stand in the list, every later change of it is counted.
      new MutationObserver((_, o) => {
        const lista = document.getElementById('lista');
        if (!lista || !wiersze()) return;
        o.disconnect();
        new MutationObserver(() => { w.__zmianyListy++; }).observe(lista, { childList: true, subtree: true, characterData: true });
      }).observe(document, { childList: true, subtree: true });
    }, { rekord: JSON.stringify(REKORD), kanal });
  };
}

/** @param {import('playwright-core').Page} page @param {(w: any) => boolean} warunek */
async function poczekaj(page, warunek) {
  await page.waitForFunction(warunek, null, { timeout: 10_000 });
}

test('the database is opened and the fired list asked for only after the first rows, which are not drawn again', async () => {
  const page = await env.strona({ przedStartem: przedStartem({ kanal: true }) });
  // The hand-over ends with the schedule posted to the program.
  await poczekaj(page, () => /** @type {any} */ (window).__wyslane.length > 0);
  await page.waitForTimeout(300);
  const kolejnosc = await page.evaluate(() => /** @type {any} */ (window).__kolejnosc);
  const baza = kolejnosc.find((/** @type {any} */ k) => k.co === 'baza agrolik-rekord');
  const pytanie = kolejnosc.find((/** @type {any} */ k) => k.co.includes('/host/wystrzelone.json'));
  assert.ok(baza, `the store's database was never opened: ${JSON.stringify(kolejnosc)}`);
  assert.ok(pytanie, `the fired list was never asked for: ${JSON.stringify(kolejnosc)}`);
  assert.ok(baza.wiersze > 0, 'the database was opened before the first rows were drawn');
  assert.ok(pytanie.wiersze > 0, 'the fired list was asked for before the first rows were drawn');
  assert.equal(await page.evaluate(() => /** @type {any} */ (window).__zmianyListy), 0, 'the list was drawn again');
  const rozklad = JSON.parse(await page.evaluate(() => /** @type {any} */ (window).__wyslane[0]));
  assert.deepEqual(rozklad.alarmy.map((/** @type {any} */ a) => a.nazwa), ['Owies']);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a change made at once after the start is kept in the database', async () => {
  const page = await env.strona({ przedStartem: przedStartem({ kanal: false }) });
  await poczekaj(page, () => document.querySelectorAll('#lista .poz').length > 0);
  // Before the database is open, if the machine is quick enough: the save waits for it.
  await page.fill('#lvlGlowna', '57');
  await page.dispatchEvent('#lvlGlowna', 'change');
  const zBazy = async () => page.evaluate(() => new Promise((gotowe) => {
    const z = indexedDB.open('agrolik-rekord');
    z.onsuccess = () => {
      const db = z.result;
      if (!db.objectStoreNames.contains('rekord')) {
        db.close();
        gotowe(null);
        return;
      }
      const t = db.transaction('rekord').objectStore('rekord').getAll();
      t.onsuccess = () => { db.close(); gotowe(t.result); };
      t.onerror = () => { db.close(); gotowe(null); };
    };
    z.onerror = () => gotowe(null);
  }));
  // Read only once the page has asked for its database, so this reading never makes it.
  await poczekaj(page, () => /** @type {any} */ (window).__kolejnosc.some((/** @type {any} */ k) => k.co === 'baza agrolik-rekord'));
  let zapisane = null;
  for (let i = 0; i < 100 && !zapisane; i++) {
    const w = /** @type {any[]|null} */ (await zBazy());
    const tekst = w?.map((x) => (typeof x === 'string' ? x : JSON.stringify(x))).find((x) => x.includes('"lvlG":57'));
    if (tekst) zapisane = tekst;
    else await page.waitForTimeout(50);
  }
  assert.ok(zapisane, 'the change never reached the database');
  assert.match(await page.evaluate(() => localStorage.getItem('ag2') ?? ''), /"lvlG":57/);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});
