// The item card in the real browser, on a small catalog of documented records plus a
// few clearly named test records (tests/e2e/fixtures/karta-katalog.json).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { srodowiskoTestowe } from './harness.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const KATALOG = JSON.parse(readFileSync(new URL('./fixtures/karta-katalog.json', import.meta.url), 'utf8'));
const NBSP = '\u00a0';
const BURSZTYN = 'rgb(233, 161, 59)';
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);

/** A small opaque PNG standing in for a game picture (test data, not a game graphic). */
function pngTestowy() {
  const crcTab = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b) => { let c = 0xffffffff; for (const x of b) c = crcTab[(c ^ x) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const blok = (typ, dane) => {
    const d = Buffer.concat([Buffer.from(typ, 'ascii'), dane]);
    const dl = Buffer.alloc(4); dl.writeUInt32BE(dane.length);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(d));
    return Buffer.concat([dl, d, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(16, 0); ihdr.writeUInt32BE(16, 4); ihdr[8] = 8; ihdr[9] = 6;
  const wiersz = Buffer.concat([Buffer.from([0]), Buffer.alloc(16 * 4, Buffer.from([140, 198, 63, 255]))]);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    blok('IHDR', ihdr), blok('IDAT', deflateSync(Buffer.concat(Array(16).fill(wiersz)))), blok('IEND', Buffer.alloc(0)),
  ]);
}

const env = srodowiskoTestowe(KATALOG, {
  ikony: () => {
    const katIkon = mkdtempSync(join(tmpdir(), 'agrolik-ikony-'));
    for (const id of ['wheat', 'baldcypress_upgrade_0', 'pigeon_upgrade_1']) writeFileSync(join(katIkon, id + '.png'), pngTestowy());
    return katIkon;
  },
});

/** Settings record with one profile; only the runes and event plants vary here. */
function rekord({ runy = {}, eventowe = [] } = {}) {
  return JSON.stringify({
    profile: [{ nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy }],
    aktywnyProfil: 0, eventowe, dzwiek: 'dzwieki/kogut.mp3', alarmy: [],
  });
}

/** @param {{runy?: object, eventowe?: object[]}} [ustawienia] stored before the page starts */
async function otworz(ustawienia) {
  return env.strona({
    przedStartem: ustawienia
      ? (p) => p.addInitScript((t) => { if (!sessionStorage.getItem('zasiane')) { localStorage.setItem('ag2', t); sessionStorage.setItem('zasiane', '1'); } }, rekord(ustawienia))
      : undefined,
  });
}

/** Clicks the list row of an item, found through the search box (the list builds only
 * the rows near the view). */
async function wybierz(page, n, t) {
  await page.locator('#szukajka').fill(n);
  await page.locator(`#lista .poz[data-n="${encodeURIComponent(n)}"][data-t="${t}"]`).first().click();
}

/** What the card shows, read from the DOM as the user would read it. */
function odczytajKarte(page) {
  return page.evaluate((bursztyn) => {
    const k = document.getElementById('karta');
    const txt = (e) => (e ? e.textContent : null);
    const wszystkie = (sel, f) => [...k.querySelectorAll(sel)].map(f);
    const wybrany = (b) => getComputedStyle(b).backgroundColor === bursztyn;
    const img = k.querySelector('img');
    const tor = k.querySelector('.tor');
    return {
      ikona: img ? { klasa: img.className, widoczna: getComputedStyle(img).display !== 'none', pierwsza: k.firstElementChild === img } : null,
      tytul: txt(k.querySelector('h1.tytul')),
      metryczka: txt(k.querySelector('p.metryczka')),
      ostrzezenia: wszystkie('p.ostrzezenie', (p) => ({ tekst: p.textContent, kolor: getComputedStyle(p).color })),
      warianty: wszystkie('[data-wariant]', (b) => [b.getAttribute('data-wariant'), b.textContent, wybrany(b)]),
      rozmiary: wszystkie('[data-rozmiarpola]', (b) => [b.getAttribute('data-rozmiarpola'), b.textContent, wybrany(b)]),
      tor: tor ? {
        udzial: tor.querySelector('.skrocony').style.width,
        proporcja: Math.round(tor.querySelector('.skrocony').getBoundingClientRect().width / tor.getBoundingClientRect().width * 100),
        etykieta: txt(tor.querySelector('.etykieta')),
      } : null,
      zegary: wszystkie('.zegary > span', (s) => [s.className, s.textContent]),
      kafle: wszystkie('.kafelki > .kafel', (d) => [txt(d.querySelector('.etyk')), txt(d.querySelector('.wart')), txt(d.querySelector('.dop'))]),
      sklad: wszystkie('.sekcja', (s) => s).filter((s) => s.querySelector('h2').textContent.startsWith('Składniki'))
        .flatMap((s) => [...s.querySelectorAll('.mod')].map((m) => [m.children[0].textContent, m.children[1].textContent])),
      mody: wszystkie('.mods .mod:has(input[type=checkbox])', (m) => {
        const c = m.querySelector('input');
        return { n: m.children[1].textContent, efekt: m.children[2].textContent, klasa: m.className, zaznaczony: c.checked, wylaczony: c.disabled, mod: c.getAttribute('data-mod') };
      }),
      ilePol: k.querySelector('#ilePol')?.value ?? null,
      notki: wszystkie('.sekcja > p.dop', (p) => p.textContent),
      przyciski: wszystkie('.przyciski button', (b) => [b.id, b.className, b.textContent]),
    };
  }, BURSZTYN);
}

/** Accessibility rules broken inside the card (axe-core), as [rule, selector] pairs. */
async function zbadajDostepnosc(page) {
  await page.addScriptTag({ path: AXE });
  return page.evaluate(async () => {
    const w = await window.axe.run('#karta', { resultTypes: ['violations'] });
    return w.violations.flatMap((v) => v.nodes.map((n) => [v.id, n.target.join(' ')]));
  });
}

test('with nothing chosen the card invites a choice and counts the catalog', async () => {
  const page = await otworz();
  const k = await odczytajKarte(page);
  assert.equal(k.tytul, 'Wybierz pozycję z katalogu');
  assert.equal(k.metryczka, `Po lewej masz ${KATALOG.pozycje.length} pozycji: uprawy, drzewa, zagrody, fabryki i pasze. Kliknij dowolną, żeby zobaczyć czas dojrzewania, punkty doświadczenia i zysk — a potem ustawić alarm.`);
  assert.equal(await page.locator('#karta > *').count(), 2);
  await page.context().close();
});

test('a crop: icon, field sizes, yield split, income and the ready-time tile last', async () => {
  const page = await otworz();
  await wybierz(page, 'Pszenica', 'uprawy');
  let k = await odczytajKarte(page);
  assert.deepEqual(k.ikona, { klasa: 'karta-ikona', widoczna: true, pierwsza: true });
  assert.equal(k.tytul, 'Pszenica');
  assert.equal(k.metryczka, 'Uprawy · Farma Główna · dostępne od poziomu 1');
  assert.deepEqual(k.ostrzezenia, []);
  assert.deepEqual(k.warianty, []);
  assert.deepEqual(k.rozmiary, [['1x1', '1×1', false], ['2x1', '2×1', false], ['2x2', '2×2', true]]);
  assert.deepEqual(k.zegary, [['duzyczas mono', '00:10:00czas dojrzewania']]);
  assert.deepEqual(k.kafle.slice(0, 3), [
    ['Punkty doświadczenia', '2,00', '12,0 PD/godz.'],
    ['Plon ze zbioru', '5 szt.', '4 zysku + 1 na posiew'],
    ['Przychód', '9,0', 'na stoisku 13,5 (81,0/godz.)'],
  ]);
  assert.equal(k.kafle.length, 4);
  assert.equal(k.kafle[3][0], 'Termin zbioru');
  assert.equal(k.kafle[3][2], 'jeśli zasiejesz teraz');
  assert.deepEqual(k.mody.map((m) => [m.n, m.efekt, m.mod]), [
    ['Woda', '−20% czasu', 'woda'],
    ['Nawóz', '−5% (−10% z runą Szybsze Dojrzewanie)', 'nawoz'],
    ['Super Nawóz', '−50% (−60% z runą Szybsze Dojrzewanie)', 'snawoz'],
    ['Super Pole', '×4 czas, ×2 PD, ×3 zysk', 'supole'],
    ['Super nawóz Zosi', '+3 nasiona/pole, +50% PD', 'zosia'],
  ]);
  assert.equal(k.ilePol, '1');
  assert.deepEqual(k.notki, ['Brak run wpływających na tę pozycję. Ustawisz je w „Ustawieniach”.']);
  assert.deepEqual(k.przyciski, [
    ['ustawAlarm', 'btn glowny', 'Ustaw alarm'], ['pobierzIcs', 'btn', 'Dodaj do kalendarza'], ['zerujMods', 'btn', 'Wyczyść modyfikatory'],
  ]);

  const axe = await zbadajDostepnosc(page);
  assert.deepEqual(axe, [], 'accessibility of the card');

  // Two fields of 1×1: two units of profit, two of seed.
  await page.locator('#ilePol').fill('2');
  await page.locator('#ilePol').press('Enter');
  await page.locator('[data-rozmiarpola="1x1"]').click();
  k = await odczytajKarte(page);
  assert.deepEqual(k.rozmiary.map((r) => r[2]), [true, false, false]);
  assert.deepEqual(k.kafle[1], ['Plon ze zbioru', '4 szt.', '2 zysku + 2 na posiew']);
  assert.equal(k.ilePol, '2');

  // Super Pole lengthens the time: full bar, no caption, no struck-through base time.
  await page.locator('label.mod', { hasText: 'Super Pole' }).click();
  k = await odczytajKarte(page);
  assert.deepEqual(k.tor, { udzial: '100%', proporcja: 100, etykieta: '' });
  assert.deepEqual(k.zegary, [['duzyczas mono', '00:40:00czas dojrzewania']]);
  assert.ok(k.mody.find((m) => m.n === 'Super Pole').klasa.includes('wl'));
  assert.deepEqual(k.kafle[2], ['Przychód', '21,6', 'na stoisku 32,4 (48,6/godz.)']);

  // Clearing the modifiers keeps field size and count.
  await page.locator('#zerujMods').click();
  k = await odczytajKarte(page);
  assert.ok(k.mody.every((m) => !m.zaznaczony && m.klasa === 'mod'));
  assert.deepEqual([k.rozmiary[0][2], k.ilePol], [true, '2']);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('a row click resets variant, field size and modifiers but keeps the count', async () => {
  const page = await otworz();
  await wybierz(page, 'Cypryśnik bagienny', 'drzewa');
  await page.locator('[data-wariant="1"]').click();
  await page.locator('label.mod', { hasText: 'Turbo Nawóz' }).click();
  await page.locator('#ilePol').fill('3');
  await page.locator('#ilePol').press('Tab');
  await wybierz(page, 'Pszenica', 'uprawy');
  let k = await odczytajKarte(page);
  assert.deepEqual(k.rozmiary.map((r) => r[2]), [false, false, true]);
  assert.equal(k.ilePol, '3');
  assert.deepEqual(k.kafle[1], ['Plon ze zbioru', '15 szt.', '12 zysku + 3 na posiew']);
  await page.locator('[data-rozmiarpola="2x1"]').click();
  await wybierz(page, 'Cypryśnik bagienny', 'drzewa');
  k = await odczytajKarte(page);
  assert.deepEqual(k.warianty.map((w) => w[2]), [true, false, false]);
  assert.ok(k.mody.every((m) => !m.zaznaczony));
  assert.deepEqual(k.kafle[0], ['Punkty doświadczenia', '2700,00', '150,0 PD/godz.']);
  await page.context().close();
});

test('a tree with XL and XXL: ordered buttons, the chosen one marked, the title kept', async () => {
  const page = await otworz();
  await wybierz(page, 'Cypryśnik bagienny', 'drzewa');
  let k = await odczytajKarte(page);
  assert.deepEqual(k.warianty, [['0', 'zwykłe', true], ['1', 'XL', false], ['2', 'XXL', false]]);
  assert.deepEqual(k.rozmiary, []);
  assert.deepEqual(k.zegary, [['duzyczas mono', '18:00:00czas dojrzewania']]);
  assert.deepEqual(k.kafle[1], ['Zajmuje pole', '1x1', 'rozmiar na farmie']);
  assert.deepEqual(k.mody.map((m) => m.n), ['Turbo Nawóz', 'Leśna Polana', 'Super nawóz Zosi']);

  // By keyboard: the rebuilt card gives the focus back to the same button.
  await page.locator('[data-wariant="1"]').focus();
  await page.keyboard.press('Enter');
  assert.deepEqual((await odczytajKarte(page)).warianty.map((w) => w[2]), [false, true, false]);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-wariant')), '1');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Space');
  assert.deepEqual((await odczytajKarte(page)).warianty.map((w) => w[2]), [true, false, false]);

  await page.locator('[data-wariant="2"]').click();
  k = await odczytajKarte(page);
  assert.equal(k.tytul, 'Cypryśnik bagienny');
  assert.deepEqual(k.warianty.map((w) => w[2]), [false, false, true]);
  assert.deepEqual(k.zegary, [['duzyczas mono', '10:45:00czas dojrzewania']]);
  assert.deepEqual(k.kafle.slice(0, 4), [
    ['Punkty doświadczenia', '1800,00', '167,4 PD/godz.'],
    ['Zajmuje pole', '1x1', 'rozmiar na farmie'],
    ['Plon ze zbioru', '4 szt.', ''],
    ['Przychód', '6160', 'na stoisku 9240 (860/godz.)'],
  ]);
  assert.equal(k.tor.udzial, '100%');

  // Variants stored out of order are still offered in key order; no forest glade on Bahamarama.
  await wybierz(page, 'Testowe drzewo bahamskie', 'drzewa');
  k = await odczytajKarte(page);
  assert.deepEqual(k.warianty.map((w) => w[1]), ['zwykłe', 'XL', 'XXL']);
  assert.deepEqual(k.mody.map((m) => m.n), ['Turbo Nawóz', 'Super nawóz Zosi']);
  assert.equal(k.kafle[0][0], 'Tropikalne PD');
  await page.context().close();
});

test('water on a pen: four fifths of the bar, base time struck through, a fifth saved', async () => {
  const page = await otworz();
  await wybierz(page, 'Gołębnik I: Żółty', 'zagrody');
  await page.locator('label.mod', { hasText: 'Woda' }).click();
  const k = await odczytajKarte(page);
  assert.deepEqual(k.tor, { udzial: '80%', proporcja: 80, etykieta: 'pełny czas bez modyfikatorów' });
  assert.deepEqual(k.zegary, [
    ['duzyczas mono', '10:16:48czas dojrzewania'],
    ['przekreslony mono', '12:51:00'],
    ['oszczedzone mono', '−02:34:12 szybciej'],
  ]);
  assert.deepEqual(k.mody.map((m) => [m.n, m.zaznaczony, m.klasa]), [
    ['Woda', true, 'mod wl'], ['Super Pasza', false, 'mod'], ['Leśna Polana', false, 'mod'],
  ]);
  assert.deepEqual(k.kafle[1], ['Zajmuje pole', '2x2', 'rozmiar na farmie']);
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('on Bahamarama a factory is offered the forest glade, a pen is not', async () => {
  const page = await otworz();
  await wybierz(page, 'Fabryka bikini', 'fabryki');
  let k = await odczytajKarte(page);
  assert.equal(k.metryczka, 'Fabryki · Bahamarama · Świątynia II/8');
  assert.deepEqual(k.mody.map((m) => m.n), ['Woda', 'Super Pasza', 'Leśna Polana']);
  await page.locator('label.mod', { hasText: 'Leśna Polana' }).click();
  k = await odczytajKarte(page);
  assert.deepEqual(k.kafle[0], ['Tropikalne PD', '561,00', '23,4 TPD/godz.']);
  assert.deepEqual(k.kafle.map((x) => x[0]), ['Tropikalne PD', 'Plon ze zbioru', 'Przychód', 'Termin zbioru']);

  await wybierz(page, 'Testowa zagroda bahamska', 'zagrody');
  k = await odczytajKarte(page);
  assert.deepEqual(k.mody.map((m) => m.n), ['Woda', 'Super Pasza']);
  await page.context().close();
});

test('a mill feed: ingredients, greyed modifiers, two tiles, no picture when it has none', async () => {
  const page = await otworz();
  await wybierz(page, 'Pasza dla Kuki', 'mlyn');
  await page.waitForSelector('#karta img.brak', { state: 'attached' });
  const k = await odczytajKarte(page);
  assert.deepEqual(k.ikona, { klasa: 'karta-ikona brak', widoczna: false, pierwsza: true });
  assert.equal(k.metryczka, 'Młyn · Strefa Pełni · dostępne od poziomu 3');
  assert.deepEqual(k.sklad, [['Ziele grozy', '× 4'], ['Krucza paproć', '× 2'], ['Flaszowiec', '× 2']]);
  assert.deepEqual(k.mody, [
    { n: 'Woda', efekt: 'nie działa w młynie', klasa: 'mod nieaktywny', zaznaczony: false, wylaczony: true, mod: null },
    { n: 'Super Pasza', efekt: 'nie działa w młynie', klasa: 'mod nieaktywny', zaznaczony: false, wylaczony: true, mod: null },
  ]);
  assert.deepEqual(k.notki, [
    'Produkcja paszy nie przyjmuje modyfikatorów — czas jest stały.',
    'Brak run wpływających na tę pozycję. Ustawisz je w „Ustawieniach”.',
  ]);
  assert.deepEqual(k.kafle.map((x) => [x[0], x[2]]), [['Czas produkcji', 'jednej porcji paszy'], ['Gotowe o', 'jeśli zaczniesz teraz']]);
  assert.equal(k.kafle[0][1], '00:07:00');
  assert.equal(k.tor.udzial, '100%');
  assert.equal(await page.locator('#karta .mod.nieaktywny').first().evaluate((e) => getComputedStyle(e).opacity), '0.4');
  await page.context().close();
});

test('the mill feed without time data: no bar, "brak danych", one tile', async () => {
  const page = await otworz();
  await wybierz(page, 'Karma dla Misiaczka – wariant testowy', 'mlyn');
  const k = await odczytajKarte(page);
  assert.equal(k.tor, null);
  assert.deepEqual(k.zegary, [['duzyczas mono', 'brak danycho czasie produkcji tej paszy']]);
  assert.equal(await page.locator('#karta .zegary .duzyczas').evaluate((e) => getComputedStyle(e).fontSize), '22px');
  assert.deepEqual(k.kafle, [['Czas produkcji', 'brak danych', 'nie ma w danych gry']]);
  assert.deepEqual(k.sklad, []);
  assert.equal(k.mody.length, 2);
  await page.context().close();
});

test('warnings: unverified time, special factory in amber, unknown banana count', async () => {
  const page = await otworz();
  const przypadki = [
    ['Testowa uprawa niesprawdzona', 'uprawy', [['Czas produkcji przepisany z tabeli i nie przeszedł mojej kontroli — mógł zostać źle odczytany. Zweryfikuj w grze.', 'rgb(236, 180, 162)']]],
    ['Sklep dla nurków', 'fabryki', [['Fabryka specjalna — nie kupisz jej, zdobywa się ją w evencie albo misji.', 'rgb(240, 195, 131)']]],
    ['Surmia', 'drzewa', [['Nie wiem, ile złotych bananów odblokowuje tę pozycję — brakuje jej w tabelach, z których korzystam.', 'rgb(236, 180, 162)']]],
    ['Pszenica', 'uprawy', []],
  ];
  for (const [n, t, oczek] of przypadki) {
    await wybierz(page, n, t);
    const k = await odczytajKarte(page);
    assert.deepEqual(k.ostrzezenia.map((o) => [o.tekst, o.kolor]), oczek, n);
  }
  await wybierz(page, 'Ananas', 'uprawy');
  assert.equal((await odczytajKarte(page)).metryczka, 'Uprawy · Bahamarama · Pomieszczenie II · 4 złotych bananów');
  await page.context().close();
});

test('the ticker refreshes only the ready-time value, leaving a typed count alone', async () => {
  // paused before the page starts: a slow start on a busy machine must not run past T0 + 5 s
  const page = await env.strona({
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 });
      await p.clock.pauseAt(T0 + 5000);
    },
  });
  await wybierz(page, 'Pszenica', 'uprawy');
  const termin = page.locator('#karta .kafelki > .kafel:last-child');
  assert.deepEqual(await termin.locator('.etyk').textContent(), 'Termin zbioru');
  assert.equal(await termin.locator('.wart').textContent(), 'czw., 13:10:05');
  assert.equal(await termin.locator('.wart').evaluate((e) => getComputedStyle(e).fontSize), '16px');
  await page.evaluate(() => { window.__tytul = document.querySelector('#karta h1'); });
  await page.locator('#ilePol').fill('7');

  await page.clock.runFor(65_000);
  assert.equal(await termin.locator('.wart').textContent(), 'czw., 13:11:10');
  assert.equal(await page.locator('#ilePol').inputValue(), '7');
  assert.ok(await page.evaluate(() => window.__tytul === document.querySelector('#karta h1')), 'the card was not rebuilt');
  assert.equal((await odczytajKarte(page)).kafle[1][1], '5 szt.');

  // One click on Water both commits the typed count and ticks the box (the card is not
  // rebuilt under the pointer mid-click); the next tick follows the shorter time.
  await page.locator('label.mod', { hasText: 'Woda' }).click();
  await page.clock.runFor(1000);
  const k = await odczytajKarte(page);
  assert.deepEqual([k.ilePol, k.kafle[1][1], k.mody[0].zaznaczony], ['7', '35 szt.', true]);
  assert.equal(await termin.locator('.wart').textContent(), 'czw., 13:09:11');
  assert.deepEqual(env.bledy, []);
  await page.context().close();
});

test('runes of the active profile: the note names them and they reach the figures', async () => {
  const page = await otworz({ runy: { ceny: true, turbomlyn: true, wprawa: false } });
  await wybierz(page, 'Pasza dla Kuki', 'mlyn');
  let k = await odczytajKarte(page);
  assert.equal(k.notki[1], 'Aktywne runy profilu: Super Ceny, Turbo Młyn. Zmienisz je w „Ustawieniach”.');
  assert.equal(k.kafle[0][1], '00:06:18');
  assert.deepEqual(k.mody.map((m) => m.klasa), ['mod nieaktywny', 'mod nieaktywny']);

  await wybierz(page, 'Pszenica', 'uprawy');
  k = await odczytajKarte(page);
  assert.equal(k.notki[0], 'Aktywne runy profilu: Super Ceny. Zmienisz je w „Ustawieniach”.');
  assert.deepEqual(k.kafle[2], ['Przychód', '9,0', 'na stoisku 13,5 (81,0/godz.) · z Super Cenami 15,8']);

  // Switching a rune in the settings dialog redraws the open card.
  await page.locator('#zarzadzajProfilami').click();
  await page.locator('#listaRun [data-runa="ceny"]').click();
  await page.locator('#listaRun [data-runa="wprawa"]').click();
  await page.locator('#modalX').click();
  k = await odczytajKarte(page);
  assert.equal(k.notki[0], 'Aktywne runy profilu: Rolnicza Wprawa. Zmienisz je w „Ustawieniach”.');
  assert.deepEqual(k.kafle[0], ['Punkty doświadczenia', '2,20', '13,2 PD/godz.']);
  assert.deepEqual(k.kafle[2], ['Przychód', '9,0', 'na stoisku 13,5 (81,0/godz.)']);
  await page.context().close();
});

test("the bar's caption never lies on the green: on the hatched end when it fits, under the bar when not", async () => {
  const page = await otworz();
  await wybierz(page, 'Gołębnik I: Żółty', 'zagrody');
  await page.locator('label.mod', { hasText: 'Woda' }).click();
  const uklad = () => page.evaluate(() => {
    const r = (/** @type {string} */ s) => /** @type {Element} */ (document.querySelector(s)).getBoundingClientRect();
    const tor = r('#karta .tor');
    const zielony = r('#karta .tor .skrocony');
    const et = r('#karta .tor .etykieta');
    const widoczne = document.elementFromPoint(et.left + et.width / 2, et.top + et.height / 2);
    return {
      naZielonym: et.left < zielony.right && et.top < zielony.bottom && et.bottom > zielony.top,
      wTorze: et.top >= tor.top && et.bottom <= tor.bottom,
      podTorem: et.top >= tor.bottom,
      wOknie: et.right <= window.innerWidth,
      widoczna: !!widoczne?.closest('.etykieta'),
    };
  });
  // each row: window width, where the caption of an 80% bar stands
  for (const [szer, gdzie] of [[1920, 'wTorze'], [900, 'podTorem'], [800, 'podTorem'], [1920, 'wTorze']]) {
    await page.setViewportSize({ width: szer, height: 860 });
    // the new width is laid out and settled after two frames
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const u = await uklad();
    assert.deepEqual(u, { naZielonym: false, wTorze: gdzie === 'wTorze', podTorem: gdzie === 'podTorem', wOknie: true, widoczna: true },
      `${szer} px`);
  }
  await page.context().close();
});

test('a count typed with a comma or a point is the same count; text that is not a number is refused and marked', async () => {
  const page = await otworz();
  await wybierz(page, 'Gołębnik I: Żółty', 'zagrody');
  const wpisz = async (/** @type {string} */ tekst) => {
    await page.locator('#ilePol').fill(tekst);
    await page.locator('#ilePol').press('Enter');
    return odczytajKarte(page);
  };
  const stanPola = () => page.locator('#ilePol').evaluate((e) => ({
    wartosc: /** @type {HTMLInputElement} */ (e).value, zly: e.getAttribute('aria-invalid'), ramka: getComputedStyle(e).borderTopColor,
  }));
  const jeden = await wpisz('1');
  const przecinek = await wpisz('2,5');
  const kropka = await wpisz('2.5');
  // 72.5 experience a pen: two and a half pens, not twenty-five
  assert.equal(przecinek.kafle[0][1], '181,25');
  assert.notEqual(przecinek.kafle[0][1], jeden.kafle[0][1]);
  // (the ready-time tile, last, follows the real clock, so it is left out)
  const figury = (/** @type {{kafle: string[][]}} */ k) => k.kafle.slice(0, -1);
  assert.deepEqual(figury(kropka), figury(przecinek));
  assert.deepEqual([przecinek.ilePol, kropka.ilePol], ['2,5', '2,5']);
  assert.deepEqual(await stanPola(), { wartosc: '2,5', zly: null, ramka: 'rgb(51, 84, 70)' });

  for (const zly of ['dwa', '2,5,1', '1e3']) {
    const k = await wpisz(zly);
    assert.deepEqual(figury(k), figury(kropka), `${zly}: the figures stay those of 2.5`);
    assert.deepEqual(await stanPola(), { wartosc: zly, zly: 'true', ramka: 'rgb(201, 96, 63)' }, zly);
  }
  // the next good number clears the mark; the alarm takes the good count
  const trzy = await wpisz('3');
  assert.equal(trzy.kafle[0][1], '217,50');
  assert.equal((await stanPola()).zly, null);
  await page.context().close();
});

test("a user's event plant: no picture, unknown unlock, its name shown as text", async () => {
  const nazwa = 'Testowa <b>roślina</b> & "eventowa"';
  const page = await otworz({ eventowe: [{ n: nazwa, sek: 3600, pd: 10, cena: 0 }] });
  await wybierz(page, nazwa, 'uprawy');
  const k = await odczytajKarte(page);
  assert.equal(k.ikona, null);
  assert.equal(k.tytul, nazwa);
  assert.equal(await page.locator('#karta h1 b').count(), 0);
  assert.equal(k.metryczka, 'Uprawy · Farma Główna · sposób odblokowania nieznany · uprawa eventowa');
  assert.equal(k.rozmiary.length, 3);
  assert.deepEqual(k.kafle.map((x) => x[0]), ['Punkty doświadczenia', 'Plon ze zbioru', 'Termin zbioru']);
  assert.deepEqual(k.kafle[1], ['Plon ze zbioru', '5 szt.', '4 zysku + 1 na posiew']);
  await page.context().close();
});

test('the count field: empty, zero and negative become 1, a fraction is kept', async () => {
  const page = await otworz();
  await wybierz(page, 'Gołębnik I: Żółty', 'zagrody');
  for (const [wpis, pola, plon] of [['', '1', '1 szt.'], ['0', '1', '1 szt.'], ['-4', '1', '1 szt.'], ['2.5', '2,5', '3 szt.'], ['1500', '1500', `1500 szt.`], ['12345', '12345', `12${NBSP}345 szt.`]]) {
    await page.locator('#ilePol').fill(wpis);
    await page.locator('#ilePol').dispatchEvent('change');
    const k = await odczytajKarte(page);
    assert.deepEqual([k.ilePol, k.kafle[2][1]], [pola, plon], JSON.stringify(wpis));
  }

  // Stepping by keyboard: each arrow press redraws and the field keeps the focus; Tab moves on.
  await page.locator('#ilePol').fill('1');
  await page.locator('#ilePol').press('Enter');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  const k = await odczytajKarte(page);
  assert.deepEqual([k.ilePol, k.kafle[2][1]], ['3', '3 szt.']);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ilePol');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ustawAlarm');
  await page.context().close();
});
