// The page shell and the catalog list in Debian's Chromium, against agrolik-serve.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { srodowiskoTestowe, usun, ROOT } from './harness.mjs';
import { porownajPozycje } from '../../page/build/katalog.mjs';

// The shipped records plus a few more: two records sharing name, category and area
// (an event crop and a regular one), a crop above a low level, pens of two varieties.
const wlasne = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
const dodatkowe = [
  { n: 'Żółty groszek', t: 'uprawy', f: 'glowna', id: 'yellowpea_evt', pd: 40, plon: 5, sek: 3600, cena: 2, lvl: 10, pole: '1x1', evt: 1 },
  { n: 'Żółty groszek', t: 'uprawy', f: 'glowna', id: 'yellowpea', pd: 50, plon: 5, sek: 7200, cena: 3, lvl: 204, pole: '1x1' },
  { n: 'Pszenica czerwona', t: 'uprawy', f: 'glowna', id: 'redwheat', pd: 9, plon: 5, sek: 1800, cena: 2, lvl: 150, pole: '1x1' },
  { n: 'Zwariowany kwiat', t: 'uprawy', f: 'glowna', id: 'crazyflower', pd: 20, plon: 5, sek: 900, cena: 2, lvl: 20, pole: '1x1' },
  { n: 'Chlew V: neonowy', t: 'zagrody', f: 'glowna', id: 'pig_upgrade_5', pd: 90, plon: 1, sek: 40000, cena: 300, lvl: 60, pole: '2x2', odm: 'neonowa' },
  { n: 'Trzcina cukrowa', t: 'uprawy', f: 'bahama', id: 'sugarcane', pd: 30, plon: 5, sek: 5400, cena: 3, lvl: 0, pole: '1x1', pok: 1, ban: 0 },
];
const KATALOG = { meta: wlasne.meta, pozycje: [...wlasne.pozycje, ...dodatkowe].sort(porownajPozycje) };
const WSZYSTKIE = KATALOG.pozycje.length;
const EVENTOWE = KATALOG.pozycje.filter((p) => p.evt).length;

const env = srodowiskoTestowe(KATALOG, { ikony: join(ROOT, 'assets/ikony') });
/** A window tall enough to show every filter at once (short ones fold them behind a button). */
const strona = (o = {}) => env.strona({ viewport: { width: 1280, height: 1080 }, ...o });

/**
 * Scrolls the list down until every line is built (lines far from the view stand in as
 * placeholders until they come near it), then back to where it was.
 */
async function zbudujWszystko(page) {
  await page.evaluate(async () => {
    const lista = document.getElementById('lista');
    const gora = lista.scrollTop;
    for (let i = 0; i < 500 && lista.querySelector('.zaslepka'); i++) {
      lista.scrollTop += Math.max(100, lista.clientHeight);
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    }
    lista.scrollTop = gora;
  });
}

/** Everything the list shows, line by line. */
async function linie(page) {
  await zbudujWszystko(page);
  return page.$$eval('#lista > *', (els) => els.map((e) => {
    if (e.classList.contains('licznik')) return `= ${e.textContent}`;
    if (e.classList.contains('naglowek-grupy')) return `# ${e.textContent}`;
    if (e.classList.contains('pusto')) return `! ${e.textContent}`;
    const tagi = [...e.querySelectorAll('.teren')].map((t) => t.textContent);
    return [e.querySelector('b').textContent, ...tagi].join(' | ');
  }));
}

const wcisniete = (page, pasek) => page.$$eval(`#${pasek} button[aria-pressed="true"]`, (b) => b.map((x) => x.textContent));

test('start-up: pressed tabs, variety filter shown, controls at their start values, count line', async () => {
  const page = await strona();
  assert.equal(await page.title(), 'Agrolik 2.0 — kalkulator Farmeramy');
  assert.deepEqual(await wcisniete(page, 'zakladki'), ['Wszystko']);
  assert.deepEqual(await wcisniete(page, 'tereny'), ['Wszystkie']);
  assert.deepEqual(await wcisniete(page, 'odmiany'), ['Wszystkie']);
  assert.deepEqual(await page.$$eval('#zakladki button', (b) => b.map((x) => `${x.dataset.grupa}:${x.textContent}`)),
    ['wszystko:Wszystko', 'uprawy:Uprawy', 'drzewa:Drzewa', 'zagrody:Zagrody', 'fabryki:Fabryki', 'mlyn:Młyn']);
  assert.equal(await page.isVisible('#filtrOdmian'), true);
  assert.deepEqual(await page.evaluate(() => [
    /** @type {HTMLInputElement} */ (document.getElementById('szukajka')).value,
    /** @type {HTMLSelectElement} */ (document.getElementById('sortowanie')).value,
    /** @type {HTMLInputElement} */ (document.getElementById('tylkoMoje')).checked,
    /** @type {HTMLInputElement} */ (document.getElementById('pokazEventy')).checked,
    /** @type {HTMLInputElement} */ (document.getElementById('lvlGlowna')).value,
    /** @type {HTMLInputElement} */ (document.getElementById('lvlBahama')).value,
  ]), ['', 'lvl', true, false, '300', '12']);
  const l = await linie(page);
  const widoczne = WSZYSTKIE - EVENTOWE;
  assert.equal(l[0], `= ${widoczne} pozycji`);
  assert.equal(l.filter((x) => !/^[=#]/.test(x)).length, widoczne);
  assert.equal(await page.$$eval('.poz[aria-current="true"]', (r) => r.length), 0);
  assert.deepEqual(env.bledy, []);
  await page.close();
});

test('filter bars: category hides the variety filter and resets the variety; area drops area headers and tags', async () => {
  const page = await strona();
  await page.click('#zakladki [data-grupa="zagrody"]');
  await page.click('#odmiany [data-odmiana="kolorowa"]');
  assert.deepEqual(await linie(page), ['= 1 pozycja', '# Zagrody · Farma Główna', 'Gołębnik I: Żółty | Farma Główna | kolor']);
  await page.click('#zakladki [data-grupa="fabryki"]');
  assert.deepEqual(await wcisniete(page, 'odmiany'), ['Kolorowe'], 'factories keep the chosen variety');
  await page.click('#zakladki [data-grupa="uprawy"]');
  assert.deepEqual(await wcisniete(page, 'zakladki'), ['Uprawy']);
  assert.equal(await page.isVisible('#filtrOdmian'), false);
  assert.deepEqual(await wcisniete(page, 'odmiany'), ['Wszystkie']);
  await page.click('#zakladki [data-grupa="zagrody"]');
  assert.equal(await page.isVisible('#filtrOdmian'), true);
  assert.deepEqual(await linie(page), ['= 2 pozycje', '# Zagrody · Farma Główna', 'Gołębnik I: Żółty | Farma Główna | kolor', 'Chlew V: neonowy | Farma Główna | neon']);

  await page.click('#zakladki [data-grupa="uprawy"]');
  await page.click('#tereny [data-teren="bahama"]');
  assert.deepEqual(await wcisniete(page, 'tereny'), ['Bahamarama']);
  assert.deepEqual(await linie(page), ['= 2 pozycje', '# Uprawy', 'Ananas', 'Trzcina cukrowa']);
  assert.deepEqual(await page.$$eval('.poz .lvl', (e) => e.map((x) => `${x.textContent} ${x.title}`)),
    ['4\u{1F34C} złote banany', '0\u{1F34C} złote banany']);
  await page.close();
});

test('search: trimmed, lifts the level gate and event hiding; spaces alone are no search; no match is the empty text alone', async () => {
  const page = await strona();
  await page.fill('#lvlGlowna', '5');
  await page.press('#lvlGlowna', 'Enter');
  await page.click('#zakladki [data-grupa="uprawy"]');
  await page.click('#tereny [data-teren="glowna"]');
  assert.deepEqual(await linie(page), ['= 1 pozycja', '# Uprawy', 'Pszenica']);
  await page.fill('#szukajka', '   ');
  assert.deepEqual(await linie(page), ['= 1 pozycja', '# Uprawy', 'Pszenica']);
  await page.fill('#szukajka', '  PSZEN\u00a0');
  assert.deepEqual(await linie(page), ['= 2 pozycje', '# Uprawy', 'Pszenica', 'Pszenica czerwona']);
  await page.fill('#szukajka', 'groszek');
  assert.deepEqual(await linie(page), ['= 2 pozycje', '# Uprawy', 'Żółty groszek', 'Żółty groszek']);
  await page.fill('#szukajka', 'zolty');
  assert.deepEqual(await linie(page), ['! Nic nie pasuje do tych filtrów. Spróbuj zmienić kategorię, teren albo odznaczyć „tylko dostępne”.']);
  await page.close();
});

test('the four orders: headers only in the level order, ranking suffix and category tags in the others', async () => {
  const page = await strona();
  await page.check('#pokazEventy');
  await page.click('#zakladki [data-grupa="uprawy"]');
  const l = await linie(page);
  assert.equal(l[0], '= 8 pozycji');
  assert.deepEqual(l.slice(1), ['# Uprawy · Bahamarama', 'Ananas | Bahamarama', 'Trzcina cukrowa | Bahamarama',
    '# Uprawy · Farma Główna', 'Pszenica | Farma Główna', 'Śmiechłoneczniki | Farma Główna', 'Żółty groszek | Farma Główna',
    'Zwariowany kwiat | Farma Główna', 'Pszenica czerwona | Farma Główna', 'Żółty groszek | Farma Główna']);

  await page.selectOption('#sortowanie', 'nazwa');
  const n = await linie(page);
  assert.equal(n[0], '= 8 pozycji · ranking od najlepszej');
  assert.deepEqual(n.slice(1).map((x) => x.split(' | ')[0]), ['Ananas', 'Pszenica', 'Pszenica czerwona', 'Trzcina cukrowa',
    'Zwariowany kwiat', 'Śmiechłoneczniki', 'Żółty groszek', 'Żółty groszek']);
  assert.equal(n[1], 'Ananas | Uprawy · Bahamarama');
  await page.selectOption('#sortowanie', 'czas');
  const c = await linie(page);
  assert.equal(c[0], '= 8 pozycji · ranking od najlepszej');
  assert.deepEqual(c.slice(1, 3), ['Pszenica | Uprawy · Farma Główna', 'Zwariowany kwiat | Uprawy · Farma Główna']);
  await page.selectOption('#sortowanie', 'pdh');
  const p = await linie(page);
  assert.ok(p.every((x) => !x.startsWith('#')));
  // 560 PD in 7 h beats every other crop here
  assert.equal(p[1], 'Śmiechłoneczniki | Uprawy · Farma Główna');
  await page.click('#tereny [data-teren="glowna"]');
  assert.equal((await linie(page))[1], 'Śmiechłoneczniki | Uprawy · Farma Główna', 'rankings name the area even when one is chosen');
  await page.close();
});

test('a row click selects that very record and marks only its row, also among namesakes', async () => {
  const page = await strona();
  await page.check('#pokazEventy');
  await page.fill('#szukajka', 'groszek');
  await linie(page);
  const wiersze = page.locator('.poz');
  assert.deepEqual(await wiersze.evaluateAll((r) => r.map((x) => x.querySelector('.lvl').textContent)), ['10', '204']);
  await wiersze.nth(1).locator('.czas').click();
  await linie(page);
  assert.deepEqual(await page.$$eval('.poz', (r) => r.map((x) => x.getAttribute('aria-current'))), ['false', 'true']);
  assert.match(await page.textContent('#karta'), /Żółty groszek/);
  // the attributes name the record as the row says
  assert.deepEqual(await page.$eval('.poz[aria-current="true"]', (r) => [r.dataset.n, r.dataset.t, r.dataset.f]),
    [encodeURIComponent('Żółty groszek'), 'uprawy', 'glowna']);
  // keyboard: Enter on the other row moves the mark, and the focus stays on that row
  await page.focus('.poz >> nth=0');
  await page.keyboard.press('Enter');
  await linie(page);
  assert.deepEqual(await page.$$eval('.poz', (r) => r.map((x) => x.getAttribute('aria-current'))), ['true', 'false']);
  assert.equal(await page.evaluate(() => document.activeElement?.querySelector('.lvl')?.textContent), '10');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.querySelector('.lvl')?.textContent), '204');
  await page.keyboard.press(' ');
  await linie(page);
  assert.deepEqual(await page.$$eval('.poz', (r) => r.map((x) => x.getAttribute('aria-current'))), ['false', 'true']);
  assert.deepEqual(env.bledy, []);
  await page.close();
});

test('icons: a picture where there is one, an empty place kept where there is none', async () => {
  const page = await strona();
  await page.fill('#szukajka', 'a');
  await linie(page);
  const ikony = await page.$$eval('.poz', (r) => Object.fromEntries(r.map((x) => {
    const i = x.querySelector('.ikona');
    return [x.querySelector('b').textContent, `${i.tagName} ${i.classList.contains('brak') ? 'brak' : (i.getAttribute('src') ?? '').slice(0, 22)}`];
  })));
  assert.equal(ikony['Ananas'], 'IMG ikony/ananas.png');
  assert.equal(ikony['Trzcina cukrowa'], 'IMG brak', 'an id without a picture');
  // The picture is a file served beside the page, and it is drawn.
  const ananas = page.locator('.poz', { hasText: 'Ananas' }).locator('img.ikona');
  await ananas.scrollIntoViewIfNeeded();
  await page.waitForFunction((el) => el.complete && el.naturalWidth > 0, await ananas.elementHandle());
  const szer = await page.$eval('.poz .ikona.brak', (e) => e.getBoundingClientRect().width);
  assert.equal(szer, 34);
  await page.close();
});

test('narrow window: catalog above the work area, list within 44 % of the height; wide: side by side', async () => {
  const page = await strona({ viewport: { width: 860, height: 860 } });
  await linie(page);
  const prostokat = (p, s) => p.$eval(s, (x) => x.getBoundingClientRect().toJSON());
  const [kat, rob, lista] = [await prostokat(page, '.katalog'), await prostokat(page, '.robocze'), await prostokat(page, '#lista')];
  assert.ok(rob.top >= kat.bottom - 1, 'work area below the catalog');
  assert.ok(lista.height <= 860 * 0.44 + 0.5);
  const szeroka = await strona();
  const [k2, r2] = [await prostokat(szeroka, '.katalog'), await prostokat(szeroka, '.robocze')];
  assert.ok(r2.left >= k2.right - 1 && Math.abs(r2.top - k2.top) < 1, 'side by side');
  assert.ok(k2.width >= 280 && k2.width <= 340);
  await page.close();
  await szeroka.close();
});

test('markup in a name is shown as text and runs nothing', async () => {
  const zlaNazwa = '<img src=x onerror=alert(1)>';
  const page = await strona({
    przedStartem: async (p) => {
      p.on('dialog', (d) => { env.bledy.push(`dialog: ${d.message()}`); d.dismiss(); });
      await p.addInitScript((n) => {
        localStorage.setItem('ag2', JSON.stringify({ eventowe: [{ n, sek: 60, pd: 1, cena: 0 }] }));
        window.__alert = 0;
        window.alert = () => { window.__alert++; };
      }, zlaNazwa);
    },
  });
  await page.fill('#szukajka', 'img');
  await linie(page);
  assert.deepEqual(await page.$$eval('.poz b', (b) => b.map((x) => x.textContent)), [zlaNazwa]);
  assert.equal(await page.$$eval('#lista img:not(.ikona)', (i) => i.length), 0);
  await page.click('.poz');
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => window.__alert), 0);
  assert.deepEqual(env.bledy, []);
  await page.close();
});

test('a catalog that breaks the format stops the build with file, record, field and reason', () => {
  const dir = mkdtempSync(join(tmpdir(), 'agrolik-zly-'));
  const plik = join(dir, 'katalog.json');
  const zly = structuredClone(KATALOG);
  zly.pozycje[3].n = '<img src=x onerror=alert(1)>';
  writeFileSync(plik, JSON.stringify(zly));
  try {
    assert.throws(
      () => execFileSync('node', [join(ROOT, 'page/build.mjs'), '--out', join(dir, 'www')], {
        env: { ...process.env, AGROLIK_KATALOG: plik }, stdio: 'pipe',
      }),
      (e) => e.status !== 0 && String(e.stderr).includes(plik) && /pozycje\[3\]\.n/.test(String(e.stderr)),
    );
  } finally {
    usun(dir);
  }
});
