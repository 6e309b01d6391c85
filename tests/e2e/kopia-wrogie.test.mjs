// Hostile and boundary backups loaded in the real browser (tests/wrogie.mjs makes them):
// each is refused with its reason in Polish and nothing changed, or taken with a question
// that names what it brings; the file is read in a worker and the page answers all along.
// Also the loads' own seams: "Cofnij" after two loads, another tab saving during a load,
// the note of missed alarms over repeated loads, a list row that cannot be drawn, and a
// round trip at the program's limits (ten own sounds of 5 MB).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { srodowiskoTestowe, ROOT, usun } from './harness.mjs';
import { wrogieKopie, kopiaProgramu, WARTOSCI_KOPII } from '../wrogie.mjs';

const KATALOG = JSON.parse(readFileSync(join(ROOT, 'assets/catalog/katalog.json'), 'utf8'));
// Thursday 17 December 2026, 13:00:00 in Warsaw (the harness's time zone).
const T0 = Date.UTC(2026, 11, 17, 12, 0, 0);
const MIN = 60_000;

const env = srodowiskoTestowe(KATALOG);
let dir = '';
before(() => { dir = mkdtempSync(join(tmpdir(), 'agrolik-kopia-wrogie-')); });
after(() => { if (dir) usun(dir); });

/** The player's own data before any load. */
const WLASNE = {
  profile: [{ nazwa: 'Moja farma', lvlG: 250, lvlB: 7, runy: { szybsze: true } }, { nazwa: 'Druga moja', lvlG: 40, lvlB: 0, runy: {} }],
  aktywnyProfil: 1,
  eventowe: [{ n: 'Moja dynia', sek: 600, pd: 2, cena: 1 }],
  dzwiek: 'dzwieki/kogut.mp3',
  alarmy: [{ nazwa: 'Moja pszenica', koniec: T0 + 30 * MIN }],
};

/** Counts the workers the page makes, and measures the longest wait of a 50 ms timer. */
function czujnik() {
  const w = /** @type {any} */ (window);
  w.__watki = 0;
  const Oryginal = w.Worker;
  w.Worker = class extends Oryginal {
    constructor(/** @type {any[]} */ ...a) { super(...a); w.__watki++; }
  };
  w.__mierz = () => {
    const m = { najdluzej: 0, ostatni: performance.now(), id: 0 };
    m.id = setInterval(() => {
      const t = performance.now();
      m.najdluzej = Math.max(m.najdluzej, t - m.ostatni);
      m.ostatni = t;
    }, 50);
    w.__pomiar = m;
  };
  w.__koniecPomiaru = () => {
    const m = w.__pomiar;
    clearInterval(m.id);
    return Math.max(m.najdluzej, performance.now() - m.ostatni);
  };
}

/** A page on a stopped clock at T0 whose record starts as `rekord`. */
async function strona(rekord = WLASNE) {
  return env.strona({
    przedStartem: async (p) => {
      await p.clock.install({ time: T0 - 1000 });
      await p.clock.pauseAt(T0);
      await p.addInitScript((r) => {
        if (!localStorage.getItem('zasiane')) {
          localStorage.setItem('ag2', r);
          localStorage.setItem('zasiane', '1');
        }
      }, JSON.stringify(rekord));
      await p.addInitScript(czujnik);
    },
  });
}

/** A real wait from outside (the pages run on a stopped clock). */
async function czekaj(page, warunek, arg) {
  for (let i = 0; i < 2400; i++) {
    if (await page.evaluate(warunek, arg)) return;
    await new Promise((r) => setTimeout(r, 25));
  }
  assert.fail('the page never reached: ' + String(warunek));
}

const rekord = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('ag2') ?? 'null'));
/** The members a backup replaces, as the record keeps them. */
const dane = (r) => ({ profile: r.profile, aktywnyProfil: r.aktywnyProfil, eventowe: r.eventowe, dzwiek: r.dzwiek, alarmy: r.alarmy });
const wynik = (page) => page.locator('#kopiaWynik').textContent();
const pytanie = (page) => page.locator('#kopiaPytanieTekst').textContent();

async function otworzDialog(page) {
  await page.click('#zarzadzajProfilami');
  await page.locator('#modalTlo').waitFor({ state: 'visible' });
}

/** @param {string} nazwa @param {Uint8Array} bajty a file on disk: large ones never go through the test's pipe whole */
function plik(nazwa, bajty) {
  const p = join(dir, nazwa);
  writeFileSync(p, bajty);
  return p;
}

/** Picks `sciezka` through "Wczytaj kopię…"; waits for the question or a message. */
async function wczytaj(page, sciezka) {
  await page.evaluate(() => { document.getElementById('kopiaWynik').textContent = ''; });
  const [wybor] = await Promise.all([page.waitForEvent('filechooser'), page.click('#wczytajKopie')]);
  await wybor.setFiles(sciezka);
  await czekaj(page, () => !document.getElementById('kopiaPytanie')?.hidden || !!document.getElementById('kopiaWynik')?.textContent);
}

/** Answers the question with "Zastąp moje dane" and waits for the result. */
async function zastap(page) {
  await page.click('#kopiaZastap');
  await czekaj(page, () => /^(Wczytano|Kopia nie)/.test(document.getElementById('kopiaWynik')?.textContent ?? ''));
  return wynik(page);
}

test('every hostile backup: refused in Polish with nothing changed, or asked about with its names quoted; read in a worker, the page answering', async () => {
  const page = await strona();
  await otworzDialog(page);
  const przed = await rekord(page);
  for (const k of wrogieKopie(T0)) {
    if (k.duzy) continue;
    const sciezka = plik(k.nazwa, await k.bajty());
    await page.evaluate(() => /** @type {any} */ (window).__mierz());
    await wczytaj(page, sciezka);
    const najdluzej = await page.evaluate(() => /** @type {any} */ (window).__koniecPomiaru());
    if (k.powod) {
      const tekst = await wynik(page);
      const [naglowek, powod, koniec] = tekst.match(/^(Kopia nie została wczytana: )(.*)\n(Twoje dane się nie zmieniły\.)$/s)?.slice(1) ?? [];
      assert.ok(naglowek && koniec, `${k.nazwa}: ${tekst}`);
      assert.match(powod, k.powod, k.nazwa);
      assert.equal(await page.locator('#kopiaPytanie').isVisible(), false, k.nazwa);
    } else {
      const tekst = await pytanie(page);
      assert.match(tekst, /** @type {RegExp} */ (k.pytanie), k.nazwa);
      // Whatever the names, the question stays a few lines long.
      assert.ok(tekst.length < 1200, `${k.nazwa}: the question has ${tekst.length} characters`);
      assert.ok((await page.locator('#kopiaPytanie').boundingBox()).height < 400, k.nazwa);
      assert.doesNotMatch(tekst, /[\u202A-\u202E\u2066-\u2069\u2028\u2029]/, k.nazwa);
      await page.click('#kopiaAnuluj');
    }
    assert.deepEqual(await rekord(page), przed, k.nazwa);
    // A generous functional bound: the page's own timer ran during the load. The stall
    // itself is measured by bench/kopia.bench.mjs.
    assert.ok(najdluzej < 3000, `${k.nazwa}: the page did not answer for ${Math.round(najdluzej)} ms`);
  }
  assert.ok(await page.evaluate(() => /** @type {any} */ (window).__watki) > 0, 'backups are read in a worker');
  assert.deepEqual(env.bledy.splice(0), []);
  await page.context().close();
});

test('"Cofnij" after two loads (the same one twice, or one and another) gives back the player\'s own data', async () => {
  const a = plik('a.json', await kopiaProgramu(T0));
  const b = plik('b.json', await kopiaProgramu(T0, { profile: [{ nazwa: 'Z kopii B', lvlG: 5, lvlB: 0, runy: {} }], dzwiekAlarmu: '' }));
  for (const [pierwsza, druga] of [[a, a], [a, b]]) {
    const page = await strona();
    await otworzDialog(page);
    const wlasne = dane(await rekord(page));
    for (const sciezka of [pierwsza, druga]) {
      await wczytaj(page, sciezka);
      assert.match(await zastap(page), /^Wczytano kopię: .*„Cofnij” przywróci Twoje dane sprzed wczytania kopii\.$/);
    }
    assert.notDeepEqual(dane(await rekord(page)), wlasne);
    await page.click('#cofnijKopie');
    await czekaj(page, () => document.getElementById('kopiaWynik')?.textContent === 'Przywrócono dane sprzed wczytania kopii.');
    assert.deepEqual(dane(await rekord(page)), wlasne);
    assert.equal(await page.locator('#cofnijKopie').isVisible(), false);
    await page.context().close();
  }
  assert.deepEqual(env.bledy.splice(0), []);
});

test('a load while another tab saves a level change every 40 ms: the whole backup plus later edits, never a mix', async () => {
  const kopia = plik('kopia-dwie-karty.json', await kopiaProgramu(T0, { alarmy: [{ nazwa: 'Z kopii', koniec: T0 + 90 * MIN }] }));
  for (let proba = 0; proba < 3; proba++) {
    const page = await strona();
    const druga = await page.context().newPage();
    await druga.goto(env.url);
    await otworzDialog(page);
    await wczytaj(page, kopia);
    // The other tab edits the level of its active profile, on the values it holds.
    await druga.evaluate(() => {
      const pole = /** @type {HTMLInputElement} */ (document.getElementById('lvlGlowna'));
      let n = 100;
      /** @type {any} */ (window).__edycje = setInterval(() => {
        pole.value = String(n++);
        pole.dispatchEvent(new Event('change', { bubbles: true }));
      }, 40);
    });
    await new Promise((r) => setTimeout(r, 150 + 60 * proba));
    assert.match(await zastap(page), /^Wczytano kopię/);
    await new Promise((r) => setTimeout(r, 300));
    await druga.evaluate(() => clearInterval(/** @type {any} */ (window).__edycje));
    await new Promise((r) => setTimeout(r, 300));
    const r = await rekord(page);
    assert.deepEqual(r.profile.map((p) => p.nazwa), WARTOSCI_KOPII.profile.map((p) => p.nazwa), `run ${proba}`);
    assert.deepEqual(r.alarmy, [{ nazwa: 'Z kopii', koniec: T0 + 90 * MIN }], `run ${proba}`);
    assert.equal(r.dzwiek, WARTOSCI_KOPII.dzwiekAlarmu, `run ${proba}`);
    assert.deepEqual(r.eventowe, WARTOSCI_KOPII.eventowe, `run ${proba}`);
    // Both tabs show the same record in the end.
    assert.deepEqual(await druga.evaluate(() => document.getElementById('wyborProfilu')?.textContent), r.profile.map((p) => p.nazwa).join(''));
    await page.context().close();
  }
  assert.deepEqual(env.bledy.splice(0), []);
});

test('a backup of 1,000 passed alarms loaded five times: the note lists each once and stays bounded; the next change still saves', async () => {
  const [k] = wrogieKopie(T0).filter((x) => x.nazwa === 'minione-1000.json');
  const sciezka = plik(k.nazwa, await k.bajty());
  const page = await strona();
  await otworzDialog(page);
  for (let i = 0; i < 5; i++) {
    await wczytaj(page, sciezka);
    assert.match(await zastap(page), /^Wczytano kopię/, `load ${i + 1}`);
  }
  const r = await rekord(page);
  assert.equal(r.alarmy.length, 0);
  assert.equal(r.zalegle.length, 200);
  assert.equal(new Set(r.zalegle.map((z) => z.nazwa)).size, 200, 'each alarm once');
  // The latest ones are kept.
  assert.match(r.zalegle.at(-1).nazwa, /^Minione 0 /);
  assert.ok(JSON.stringify(r).length < 250_000);
  await page.click('#modalX');
  await page.fill('#lvlGlowna', '77');
  await page.press('#lvlGlowna', 'Enter');
  await czekaj(page, () => JSON.parse(localStorage.getItem('ag2') ?? '{}').profile?.[0]?.lvlG === 77);
  assert.deepEqual(env.bledy.splice(0), []);
  await page.context().close();
});

test('a stored name with a lone surrogate is mended at start; a row that still cannot be drawn is left out and counted, the rest show', async () => {
  const page = await env.strona({
    przedStartem: (p) => p.addInitScript(() => {
      localStorage.setItem('ag2', JSON.stringify({ eventowe: [{ n: 'Roslina \udfff', sek: 60, pd: 1, cena: 0 }, { n: 'Zepsuta', sek: 60, pd: 1, cena: 0 }] }));
      // A row the page cannot build, whatever the reason: here its link text throws.
      const zwykly = window.encodeURIComponent;
      window.encodeURIComponent = (s) => {
        if (s === 'Zepsuta') throw new URIError('URI malformed');
        return zwykly(s);
      };
    }),
  });
  await page.fill('#szukajka', 'o');
  await page.fill('#szukajka', '');
  await page.locator('#lista .poz').first().waitFor();
  const wszystkie = await page.evaluate(() => document.querySelector('#lista .licznik')?.textContent ?? '');
  assert.match(wszystkie, /· nie da się pokazać: 1 pozycja$/);
  await page.fill('#szukajka', 'Roslina');
  await page.locator('#lista .poz').first().waitFor();
  assert.deepEqual(await page.$$eval('#lista .poz b', (b) => b.map((x) => x.textContent)), ['Roslina \ufffd']);
  // The next save writes the mended name.
  await page.fill('#lvlGlowna', '77');
  await page.press('#lvlGlowna', 'Enter');
  await czekaj(page, () => JSON.parse(localStorage.getItem('ag2') ?? '{}').profile?.[0]?.lvlG === 77);
  assert.equal((await rekord(page)).eventowe[0].n, 'Roslina \ufffd');
  const bledy = env.bledy.splice(0);
  assert.ok(bledy.length > 0 && bledy.every((b) => b.includes('URI malformed')), bledy.join('\n'));
  await page.context().close();
});

test('round trip at the limits: ten own sounds of 5 MB written by the page and loaded in a fresh browser', async () => {
  const [k] = wrogieKopie(T0).filter((x) => x.nazwa === 'dziesiec-5MB.json');
  const zrodlo = plik(k.nazwa, await k.bajty());
  const page = await strona();
  await otworzDialog(page);
  await wczytaj(page, zrodlo);
  assert.match(await pytanie(page), /10 własnych dźwięków/);
  assert.match(await zastap(page), /^Wczytano kopię: 2 profile, 1 roślina eventowa, 0 alarmów, 10 własnych dźwięków\./);
  const [pobranie] = await Promise.all([page.waitForEvent('download', { timeout: 120_000 }), page.click('#zapiszKopie')]);
  const zapisana = join(dir, 'zapisana-przez-strone.json');
  await pobranie.saveAs(zapisana);
  const rozmiar = statSync(zapisana).size;
  assert.ok(rozmiar > 10 * 5 * 1024 * 1024 * 4 / 3, `the page wrote ${rozmiar} bytes`);
  console.log(`round trip: the page wrote ${rozmiar} bytes`);
  await page.context().close();

  const nowa = await strona({ profile: [{ nazwa: 'Inna', lvlG: 1, lvlB: 1, runy: {} }] });
  await otworzDialog(nowa);
  await wczytaj(nowa, zapisana);
  assert.match(await pytanie(nowa), /: 2 profile, 1 roślina eventowa, 0 alarmów, 10 własnych dźwięków\. Zastąpić/);
  assert.match(await zastap(nowa), /^Wczytano kopię/);
  assert.deepEqual((await rekord(nowa)).profile, WARTOSCI_KOPII.profile);
  // The sound choice is drawn anew from the database, a moment later.
  await czekaj(nowa, () => [...document.querySelectorAll('#wyborDzwieku option')].filter((x) => x.value.startsWith('wlasny:')).length === 10);
  assert.deepEqual(env.bledy.splice(0), []);
  await nowa.context().close();
});
