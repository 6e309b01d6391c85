// The page's side of saving a file in the Linux program: the page asks the program's
// save handler where its file went, and tells the player only when the program wrote it
// without asking (no dialog could be shown) or could not write it. In a browser the
// handler is missing, and the browser's own download is all there is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { srodowiskoTestowe, ROOT } from './harness.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));

const env = srodowiskoTestowe(KATALOG);

/** @param {string|null} program the stand-in handler's answer; null: no handler (a browser) */
function przygotowanie(program) {
  return /** @param {import('playwright-core').Page} p */ (p) => p.addInitScript((odpowiedz) => {
    if (odpowiedz === null) return;
    const w = /** @type {any} */ (window);
    w.__pytania = [];
    w.webkit = { messageHandlers: { agrolikZapis: { postMessage: (nazwa) => { w.__pytania.push(nazwa); return Promise.resolve(odpowiedz); } } } };
  }, program);
}

test('a file the program wrote without asking is named with its folder; one the player placed, or a browser download, is not', async () => {
  const odpowiedz = JSON.stringify({ zapisano: '/home/gracz/Pobrane/zbior-pszenica (1).ics', folder: '/home/gracz/Pobrane', plik: 'zbior-pszenica (1).ics', zapytano: false });
  for (const [program, uwaga] of [
    [odpowiedz, 'Zapisano plik „zbior-pszenica (1).ics” w folderze /home/gracz/Pobrane.'],
    [JSON.stringify({ zapisano: '/tmp/x.ics', folder: '/tmp', plik: 'x.ics', zapytano: true }), null],
    [JSON.stringify({ blad: 'brak miejsca na dysku' }), 'Nie udało się zapisać pliku „zbior-pszenica.ics”: brak miejsca na dysku.'],
    [JSON.stringify({ anulowano: true }), null],
    ['nie JSON', null],
    [null, null],
  ]) {
    const page = await env.strona({ przedStartem: przygotowanie(program) });
    await page.locator('#szukajka').fill('Pszenica');
    await page.locator('#lista .poz[data-n="Pszenica"][data-t="uprawy"]').first().click();
    const [pobranie] = await Promise.all([page.waitForEvent('download'), page.click('#pobierzIcs')]);
    assert.equal(pobranie.suggestedFilename(), 'zbior-pszenica.ics');
    assert.deepEqual(await page.evaluate(() => /** @type {any} */ (window).__pytania ?? null), program === null ? null : ['zbior-pszenica.ics']);
    // The answer has had its turn once a timer set after it has run.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    if (uwaga) {
      await page.locator('#uwagaPobrania').waitFor();
      assert.equal(await page.locator('#uwagaPobrania p').textContent(), uwaga);
      await page.click('#uwagaPobrania button');
    }
    assert.equal(await page.locator('#uwagaPobrania').count(), 0);
    await page.context().close();
  }
  assert.deepEqual(env.bledy, []);
});
