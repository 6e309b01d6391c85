// The page's side of the hand-over to the desktop program, in the real browser with a
// stand-in for the webview's message channel: the schedule it posts (after taking what
// the program fired, and again on every change), what it takes back from
// /host/wystrzelone.json, a malformed answer, and a plain browser, where nothing is
// posted or asked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { srodowiskoTestowe, poOdpaleniu, ROOT } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const MIN = 60_000;

const env = srodowiskoTestowe(KATALOG);

const REKORD = {
  profile: [{ nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} }],
  aktywnyProfil: 0, eventowe: [], dzwiek: 'dzwieki/krowa.mp3',
  alarmy: [
    { nazwa: 'Pszenica', koniec: T0 - 10 * MIN }, // rang by the program while the window was closed
    { nazwa: 'Owies', koniec: T0 + 30 * MIN },
  ],
  zalegle: [{ nazwa: 'Len', koniec: T0 - 3 * 60 * MIN }], // also rang by the program, long ago
};

/**
 * The page on a stopped clock at T0 with REKORD stored, the program's answer to
 * /host/wystrzelone.json (null: not asked for, as in a browser), and, with `kanal`, a
 * stand-in channel that records what is posted.
 * @param {{odpowiedz: string|null, kanal: boolean}} o
 */
async function strona({ odpowiedz, kanal }) {
  /** @type {string[]} */
  const pytania = [];
  const page = await env.strona({
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 - 1000 });
      await p.clock.pauseAt(T0);
      await p.route('**/host/wystrzelone.json', (r) => {
        pytania.push(r.request().url());
        return odpowiedz === null
          ? r.fulfill({ status: 404, body: 'nie ma' })
          : r.fulfill({ status: 200, contentType: 'application/json', body: odpowiedz });
      });
      await p.addInitScript(({ rekord, kanal }) => {
        const w = /** @type {any} */ (window);
        if (!sessionStorage.getItem('zasiane')) {
          localStorage.setItem('ag2', rekord);
          sessionStorage.setItem('zasiane', '1');
        }
        w.__powiadomienia = [];
        w.Notification = class {
          static permission = 'granted';
          static requestPermission() { return Promise.resolve('granted'); }
          constructor(/** @type {string} */ t, /** @type {any} */ o) { w.__powiadomienia.push(o?.body); }
        };
        w.__wyslane = [];
        if (kanal) w.webkit = { messageHandlers: { agrolik: { postMessage: (/** @type {string} */ t) => w.__wyslane.push(t) } } };
      }, { rekord: JSON.stringify(REKORD), kanal });
    },
  });
  return { page, pytania };
}

/** @param {import('playwright-core').Page} page */
const wyslane = (page) => page.evaluate(() => /** @type {any} */ (window).__wyslane.map((/** @type {string} */ t) => JSON.parse(t)));

/** @param {import('playwright-core').Page} page */
async function poczekajNaWyslane(page, ile) {
  for (let i = 0; i < 200; i++) {
    if ((await wyslane(page)).length >= ile) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail(`fewer than ${ile} messages posted`);
}

/** @param {import('playwright-core').Page} page */
const zapisane = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null'));

test('fired alarms are taken as fired, then the schedule goes out, and again when the setting changes', async () => {
  const { page, pytania } = await strona({
    kanal: true,
    odpowiedz: JSON.stringify({ v: 1, wystrzelone: [
      { nazwa: 'Pszenica', termin: T0 - 10 * MIN }, { nazwa: 'Len', termin: T0 - 3 * 60 * MIN },
      { nazwa: 'Kukurydza', termin: T0 - 20 * MIN }, // no longer in the record: nothing to take
    ] }),
  });
  await poczekajNaWyslane(page, 1);
  assert.equal(pytania.length, 1);
  assert.deepEqual(await wyslane(page), [{
    v: 1, typ: 'alarmy', dzwonPoZamknieciu: true, dzwiek: 'krowa.mp3', alarmy: [{ nazwa: 'Owies', termin: T0 + 30 * MIN }],
  }]);
  const r = await zapisane(page);
  assert.deepEqual(r.alarmy.find((/** @type {any} */ a) => a.nazwa === 'Pszenica'), { nazwa: 'Pszenica', koniec: T0 - 10 * MIN, powiadomiono: true });
  assert.equal(r.zalegle, undefined, 'the note no longer lists what the program rang');
  assert.equal(await page.locator('#zalegleAlarmy').isHidden(), true);
  // The ticker goes on: what the program rang is not rung again here.
  await page.clock.runFor(2000);
  await poOdpaleniu(page);
  assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__powiadomienia), []);

  // The setting, shown in the desktop program, off: stored and told.
  await page.locator('#zarzadzajProfilami').click();
  const pole = page.locator('#dzwonPoZamknieciu');
  assert.equal(await pole.isVisible(), true);
  assert.equal(await pole.isChecked(), true);
  await pole.uncheck();
  await poczekajNaWyslane(page, 2);
  assert.equal((await wyslane(page))[1].dzwonPoZamknieciu, false);
  assert.equal((await zapisane(page)).dzwonPoZamknieciu, false);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a malformed answer changes nothing: the overdue alarm rings here and the schedule still goes out', async () => {
  for (const odpowiedz of ['<!doctype html><title>Agrolik</title>', '{"v":1,"wystrzelone":[{"nazwa":5,"termin":"x"}]}', '{"v":1,"wystrzelone":']) {
    const { page } = await strona({ kanal: true, odpowiedz });
    await poczekajNaWyslane(page, 1);
    assert.deepEqual((await wyslane(page))[0].alarmy.map((/** @type {any} */ a) => a.nazwa), ['Pszenica', 'Owies'], odpowiedz);
    assert.equal(await page.locator('#zalegleAlarmy li').count(), 1, 'the note stays');
    await page.clock.runFor(1000);
    await poOdpaleniu(page);
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__powiadomienia), ['Pszenica — gotowe do zbioru!']);
    await page.context().close();
  }
});

test('in a plain browser nothing is posted or asked, and the setting is not offered', async () => {
  const { page, pytania } = await strona({ kanal: false, odpowiedz: JSON.stringify({ v: 1, wystrzelone: [] }) });
  await page.clock.runFor(1000);
  await poOdpaleniu(page);
  assert.deepEqual(pytania, []);
  assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__powiadomienia), ['Pszenica — gotowe do zbioru!']);
  await page.locator('#zarzadzajProfilami').click();
  assert.equal(await page.locator('#dzwonPoZamknieciu').isVisible(), false);
  await page.context().close();
});
