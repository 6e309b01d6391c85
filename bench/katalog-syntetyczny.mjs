// Exports: zbudujKatalog(ziarno), zbudujIkony(katalog, ziarno), zapiszKatalog(katalog), zbudujPaczke(tekst, ikony), wygeneruj(katalogWyjscia, opcje) — a SYNTHETIC full-scale catalog and icon set.
//
// Nothing here is game data: names read "Syntetyczna uprawa 0412", ids "syn_uprawa_0412",
// figures are random within the catalog format's ranges, pictures are noise. What is real
// is the shape: 2,127 records with the per-category and per-area counts and the field
// frequencies of the full game catalog, and 2,039 pictures of about the same sizes and
// weight (some 16.7 million Base64 characters), so the page is built and measured at the
// size it has in use. Deterministic for a given seed.
//
// CLI: node bench/katalog-syntetyczny.mjs --out bench/out/pelny [--ziarno 1]
// writes <out>/katalog.json, <out>/ikony/<id>.png and the same as one catalog package,
// <out>/paczka.zip (katalog.json and ikony/<id>.png, plus a note that it is synthetic).

import { mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { zipSync, strToU8 } from 'fflate';
import { porownajPozycje } from '../page/build/katalog.mjs';
import { zakodujPng } from './png.mjs';
import { losowe } from '../tools/losowe.mjs';

/** @param {number} ziarno */
function losowanie(ziarno) {
  const los = losowe(ziarno);
  const calk = (/** @type {number} */ od, /** @type {number} */ do_) => od + Math.floor(los() * (do_ - od + 1));
  /** @template T @param {T[]} t @returns {T[]} */
  const tasuj = (t) => { for (let i = t.length - 1; i > 0; i--) { const j = calk(0, i); [t[i], t[j]] = [t[j], t[i]]; } return t; };
  return { los, calk, tasuj };
}

const SLOWO = { uprawy: 'uprawa', drzewa: 'drzewo', zagrody: 'zagroda', fabryki: 'fabryka', mlyn: 'pasza' };
const PRZYMIOTNIK = { uprawy: 'Syntetyczna', drzewa: 'Syntetyczne', zagrody: 'Syntetyczna', fabryki: 'Syntetyczna', mlyn: 'Syntetyczna' };
// A few names begin with letters past Z in UTF-16 order, as real Polish names do.
const INNE_POCZATKI = ['Ćwiczebna', 'Łżąca', 'Śmieszna', 'Źródłowa', 'Żółta'];

/** Records per category and area as stored. */
const LICZBY = {
  uprawy: { glowna: 594, bahama: 274, mroczna: 44 },
  zagrody: { glowna: 434, bahama: 224, mroczna: 56 },
  drzewa: { glowna: 135, bahama: 154, mroczna: 23 },
  mlyn: { glowna: 61, bahama: 19, mroczna: 20 },
  fabryki: { glowna: 48, bahama: 21, mroczna: 9, pelnia: 11 },
};

/**
 * How many records of a (category, area) carry each mark. The rest are regular items
 * with a level. Sums match the full catalog: evt 647, lvlZ 248 (245 on bahama), ban 20,
 * swi 16, xl 275 (138/114/23).
 */
const ZNACZNIKI = {
  'uprawy/glowna': { evt: 420 },
  'uprawy/bahama': { evt: 196, ban: 20, lvlZ: 40 },
  'uprawy/mroczna': { evt: 20 },
  'drzewa/glowna': { evt: 4, lvlZ: 3, xl: 114 },
  'drzewa/bahama': { evt: 4, lvlZ: 60, xl: 138 },
  'drzewa/mroczna': { xl: 23 },
  'zagrody/glowna': { evt: 3 },
  'zagrody/bahama': { lvlZ: 130 },
  'mlyn/bahama': { lvlZ: 10 },
  'fabryki/bahama': { swi: 16, lvlZ: 5 },
};

const MAX_LVL = { glowna: 300, mroczna: 56, bahama: 66, pelnia: 3 };

/**
 * The synthetic catalog, sorted as the real one is.
 * @param {number} [ziarno]
 * @returns {{meta: {klient: number, katalog: string, zrodlo: string}, pozycje: any[]}}
 */
export function zbudujKatalog(ziarno = 1) {
  const { los, calk, tasuj } = losowanie(ziarno);
  /** @type {any[]} */
  const pozycje = [];
  const licznik = { uprawy: 0, drzewa: 0, zagrody: 0, fabryki: 0, mlyn: 0 };
  const nowaNazwa = (/** @type {keyof typeof SLOWO} */ t) => {
    const nr = String(++licznik[t]).padStart(4, '0');
    const pocz = los() < 0.08 ? INNE_POCZATKI[calk(0, INNE_POCZATKI.length - 1)] + ' syntetyczna' : PRZYMIOTNIK[t];
    return { n: `${pocz} ${SLOWO[t]} ${nr}`, id: `syn_${SLOWO[t]}_${nr}` };
  };
  const czas = (/** @type {number} */ od, /** @type {number} */ do_) => calk(od, do_) * 60;

  for (const [t, obszary] of Object.entries(LICZBY)) {
    for (const [f, ile] of Object.entries(obszary)) {
      const zn = /** @type {Record<string, number>} */ (ZNACZNIKI[/** @type {keyof typeof ZNACZNIKI} */ (`${t}/${f}`)] ?? {});
      // Marks go to distinct records, except xl, which any tree may carry.
      const kolejka = [];
      for (const k of ['evt', 'ban', 'lvlZ', 'swi']) for (let i = 0; i < (zn[k] ?? 0); i++) kolejka.push(k);
      while (kolejka.length < ile) kolejka.push('');
      tasuj(kolejka);
      const zXl = new Set(tasuj([...Array(ile).keys()]).slice(0, zn.xl ?? 0));
      for (let i = 0; i < ile; i++) {
        const { n, id } = nowaNazwa(/** @type {keyof typeof SLOWO} */ (t));
        const znak = kolejka[i];
        /** @type {any} */
        const p = { n, t, f, id, pd: 0, plon: 1, sek: 0, cena: 0, lvl: 0 };
        if (znak === 'evt') p.evt = 1;
        // Levels: none where a mark says why; bahama regular items at 1 to 3 bananas.
        if (znak === 'ban') { p.pok = calk(1, 4); p.ban = calk(1, 12); }
        else if (znak === 'lvlZ') p.lvlZ = 'brak';
        else if (znak === 'swi') p.swi = ['II/8', 'IX/55', 'XIII/86', 'VI', 'IV/20'][calk(0, 4)];
        else if (f === 'pelnia') p.lvl = 3;
        else if (f === 'bahama') p.lvl = znak === 'evt' ? calk(1, MAX_LVL.bahama) : calk(1, 3);
        else p.lvl = calk(1, MAX_LVL[/** @type {'glowna'|'mroczna'} */ (f)]);
        if (t === 'uprawy') Object.assign(p, { pd: calk(1, 3000), plon: 5, sek: czas(2, 4320), cena: los() < 0.05 ? 0 : Math.round(los() * 5000) / 10, pole: '1x1' });
        if (t === 'drzewa') Object.assign(p, { pd: calk(10, 5000), plon: los() < 0.7 ? 4 : calk(1, 10), sek: czas(60, 21000), cena: los() < 0.05 ? 0 : calk(1, 51696), pole: '1x1' });
        if (t === 'zagrody') Object.assign(p, { pd: calk(5, 2500), plon: calk(1, 4), sek: czas(10, 5000), cena: calk(1, 20000), pole: '2x2' });
        if (t === 'fabryki') Object.assign(p, { pd: calk(50, 5000), plon: 1, sek: czas(30, 10000), cena: calk(100, 51696) });
        if (t === 'mlyn') Object.assign(p, { pd: 0, plon: 1, sek: czas(1, 600), cena: 0 });
        if (zXl.has(i)) {
          p.xl = {
            1: { pd: p.pd, plon: p.plon, sek: Math.max(1, Math.round(p.sek * 0.9)), cena: p.cena },
            2: { pd: Math.min(5000, p.pd * 2), plon: p.plon, sek: Math.max(1, Math.round(p.sek * 0.6)), cena: p.cena },
          };
        }
        pozycje.push(p);
      }
    }
  }

  const gdzie = (/** @type {string} */ t, /** @type {string} */ f, /** @type {(p: any) => boolean} */ war = () => true) =>
    tasuj(pozycje.filter((p) => p.t === t && p.f === f && war(p)));
  const zwykla = (/** @type {any} */ p) => !p.evt && !p.odm && !p.lvlZ && !p.swi && p.ban === undefined;

  // Variant shapes: 264 with both keys, 10 with only '2', 1 with only '1'; 3 of the
  // two-key ones are written '2' first.
  const drzewaXl = tasuj(pozycje.filter((p) => p.xl));
  drzewaXl.slice(0, 10).forEach((p) => { delete p.xl[1]; });
  delete drzewaXl[10].xl[2];
  drzewaXl.slice(11, 14).forEach((p) => { p.zapiszXlOdKonca = true; });
  drzewaXl[14].xl[1].plon = 4; drzewaXl[14].xl[2].plon = 6; drzewaXl[14].plon = 2;

  // Field sizes: trees 4 × 2x2 and 2 × 2x1, one pen 2x1.
  const drzewaZwykle = tasuj(pozycje.filter((p) => p.t === 'drzewa'));
  drzewaZwykle.slice(0, 4).forEach((p) => { p.pole = '2x2'; });
  drzewaZwykle.slice(4, 6).forEach((p) => { p.pole = '2x1'; });
  drzewaZwykle.slice(6, 12).forEach((p) => { p.pd = 0; if (p.xl) for (const w of Object.values(p.xl)) w.pd = 0; });
  gdzie('zagrody', 'glowna', zwykla)[0].pole = '2x1';

  // Varieties: kolorowa 398 pens + 4 factories, neonowa 43 pens, specjalna 10 factories.
  const zagrodyDoOdmian = tasuj(pozycje.filter((p) => p.t === 'zagrody' && !p.evt));
  zagrodyDoOdmian.slice(0, 398).forEach((p) => { p.odm = 'kolorowa'; p.n = p.n + ' II: żółta'; });
  zagrodyDoOdmian.slice(398, 441).forEach((p) => { p.odm = 'neonowa'; p.n = p.n + ' V: neonowa'; });
  const pelnia = gdzie('fabryki', 'pelnia');
  pelnia.slice(0, 2).forEach((p) => { p.odm = 'kolorowa'; p.id = null; });
  gdzie('fabryki', 'glowna').slice(0, 2).forEach((p) => { p.odm = 'kolorowa'; });
  gdzie('fabryki', 'glowna', (p) => !p.odm).slice(0, 10).forEach((p) => { p.odm = 'specjalna'; });

  // The one record without a time, and the ingredients of the other dark-farm feeds.
  const paszeMroczne = gdzie('mlyn', 'mroczna');
  Object.assign(paszeMroczne[0], { sek: 0, sekZ: 'brak', lvl: 30 });
  paszeMroczne.slice(1).forEach((p) => {
    p.sklad = Array.from({ length: calk(2, 3) }, (_, j) => ({ n: `Syntetyczny składnik ${j + 1}`, ile: calk(1, 100) }));
  });
  // One banana crop at 0 bananas.
  pozycje.find((p) => p.ban !== undefined).ban = 0;
  // 17 fractional experience values.
  tasuj(pozycje.filter((p) => p.t === 'zagrody' || p.t === 'fabryki')).slice(0, 17)
    .forEach((p, i) => { p.pd = [0.8, 7.5, 15.04, 72.5][i % 4] + (i < 4 ? 0 : 10 * i); });

  // Shared triples: 115 groups of event crops (277 records), 16 event crops named like a
  // regular crop of their area, 2 pairs of regular pens on the dark farm.
  const rozmiary = [...Array(78).fill(2), ...Array(29).fill(3), ...Array(7).fill(4), 6];
  const eventoweUprawy = tasuj(pozycje.filter((p) => p.t === 'uprawy' && p.evt && p.f === 'glowna'));
  let k = 0;
  for (const r of rozmiary) {
    const grupa = eventoweUprawy.slice(k, k + r);
    k += r;
    for (const p of grupa.slice(1)) p.n = grupa[0].n;
  }
  const regularne = gdzie('uprawy', 'glowna', zwykla);
  for (let i = 0; i < 16; i++) eventoweUprawy[k + i].n = regularne[i].n;
  const paryZagrod = gdzie('zagrody', 'mroczna', (p) => !p.odm);
  for (let i = 0; i < 2; i++) {
    paryZagrod[2 * i + 1].n = paryZagrod[2 * i].n;
    paryZagrod[2 * i].lvl = 3;
    paryZagrod[2 * i + 1].lvl = 40;
  }

  // Shared ids: 25 mill feeds take the id of a pen of their area, 5 factories the id of
  // another factory of their area: 30 ids with two records each.
  for (const f of ['glowna', 'bahama', 'mroczna']) {
    const pasze = gdzie('mlyn', f);
    const zagrody = gdzie('zagrody', f);
    const ile = { glowna: 17, bahama: 5, mroczna: 3 }[f] ?? 0;
    for (let i = 0; i < ile; i++) pasze[i].id = zagrody[i].id;
  }
  const fabrykiG = gdzie('fabryki', 'glowna');
  for (let i = 0; i < 5; i++) fabrykiG[2 * i + 1].id = fabrykiG[2 * i].id;

  pozycje.sort(porownajPozycje);
  return {
    meta: { klient: 0, katalog: '2026.01.01.00.00.00', zrodlo: 'syntetyczny-bench' },
    pozycje,
  };
}

/**
 * The catalog as JSON text, one record per line. Written by hand so that the few trees
 * whose variants the game stores '2' first keep that order in the text.
 * @param {{meta: object, pozycje: any[]}} katalog
 */
export function zapiszKatalog(katalog) {
  const linie = katalog.pozycje.map((p) => {
    const czesci = [];
    for (const [k, v] of Object.entries(p)) {
      if (k === 'zapiszXlOdKonca') continue;
      if (k === 'xl' && p.zapiszXlOdKonca) {
        czesci.push(`"xl":{${Object.keys(v).reverse().map((kk) => `${JSON.stringify(kk)}:${JSON.stringify(v[kk])}`).join(',')}}`);
      } else czesci.push(`${JSON.stringify(k)}:${JSON.stringify(v)}`);
    }
    return `{${czesci.join(',')}}`;
  });
  return `{"meta":${JSON.stringify(katalog.meta)},\n"pozycje":[\n${linie.join(',\n')}\n]}\n`;
}

/**
 * Ids without a picture as in the full catalog: 58 records (17 dark-farm feeds, 24 crops,
 * 14 pens, 3 trees), one id of them shared by a feed and a pen.
 * @param {any[]} pozycje
 * @param {(t: any[]) => any[]} tasuj
 */
function idyBezObrazka(pozycje, tasuj) {
  const bez = new Set();
  const licz = new Map();
  for (const p of pozycje) if (p.id) licz.set(p.id, (licz.get(p.id) ?? 0) + 1);
  const pojedyncze = (/** @type {(p: any) => boolean} */ war) => tasuj(pozycje.filter((p) => p.id && licz.get(p.id) === 1 && war(p)));
  const wspolne = pozycje.find((p) => p.t === 'mlyn' && p.f === 'mroczna' && licz.get(p.id) === 2);
  bez.add(wspolne.id);
  const plan = [
    [(/** @type {any} */ p) => p.t === 'mlyn' && p.f === 'mroczna', 16],
    [(/** @type {any} */ p) => p.t === 'uprawy' && p.f === 'glowna', 16],
    [(/** @type {any} */ p) => p.t === 'uprawy' && p.f === 'bahama', 7],
    [(/** @type {any} */ p) => p.t === 'uprawy' && p.f === 'mroczna', 1],
    [(/** @type {any} */ p) => p.t === 'zagrody' && p.f === 'bahama', 8],
    [(/** @type {any} */ p) => p.t === 'zagrody' && p.f === 'glowna', 4],
    [(/** @type {any} */ p) => p.t === 'zagrody' && p.f === 'mroczna', 1],
    [(/** @type {any} */ p) => p.t === 'drzewa', 3],
  ];
  for (const [war, ile] of plan) for (const p of pojedyncze(/** @type {any} */ (war)).slice(0, /** @type {number} */ (ile))) bez.add(p.id);
  return bez;
}

/**
 * Noise pictures for the catalog's ids: 2,039 entries (one of no record), 1,775 distinct
 * images, PNG 8-bit RGBA, 16–84 × 16–73 px, most with a longer side of 60 or 70, sized so
 * that all of them together make about 16.7 million Base64 characters.
 * @param {{pozycje: any[]}} katalog
 * @param {number} [ziarno]
 * @returns {Map<string, Buffer>}
 */
export function zbudujIkony(katalog, ziarno = 1) {
  const { los, calk, tasuj } = losowanie(ziarno + 7919);
  const bez = idyBezObrazka(katalog.pozycje, tasuj);
  const idy = [...new Set(katalog.pozycje.map((p) => p.id).filter((id) => id && !bez.has(id)))];
  idy.push('syn_bez_pozycji');
  const CEL_B64 = 16_700_000;
  // The clamps on the smallest and largest picture and the coder's tolerance land about
  // 1.5% short of the aim, so aim that much higher.
  const celBajtow = CEL_B64 * 3 / 4 * 1.015;
  // Sizes: 1,249 with the longer side 60, 425 with 70, the rest anywhere in range.
  const rozmiar = (/** @type {number} */ i) => {
    const dluzszy = i < 1249 ? 60 : i < 1674 ? 70 : 0;
    if (dluzszy) {
      const krotszy = calk(Math.round(dluzszy * 0.55), dluzszy);
      return los() < 0.5 || dluzszy > 73 ? [dluzszy, krotszy] : [krotszy, dluzszy];
    }
    return [calk(16, 84), calk(16, 73)];
  };
  const kolejnosc = tasuj([...idy.keys()]);
  const rozm = new Map(kolejnosc.map((nr, i) => [idy[nr], rozmiar(i)]));
  // 264 entries repeat another entry's picture, as several game items share one.
  const kopie = new Map();
  const wlasne = tasuj(idy.slice());
  for (let i = 0; i < 264; i++) kopie.set(wlasne[i], wlasne[264 + i]);
  // Bytes per pixel spread around one mean so the total lands near the target.
  const powierzchnia = idy.reduce((s, id) => s + rozm.get(kopie.get(id) ?? id).reduce((a, b) => a * b), 0);
  const naPiksel = celBajtow / powierzchnia;
  /** @type {Map<string, Buffer>} */
  const wynik = new Map();
  const kolejne = idy.filter((id) => !kopie.has(id));
  for (const id of kolejne) {
    const [w, h] = rozm.get(id);
    const cel = Math.min(12594, Math.max(799, Math.round(w * h * naPiksel * (0.6 + 0.8 * los()))));
    wynik.set(id, obrazekSzumu(w, h, cel, los));
  }
  for (const [id, wzor] of kopie) wynik.set(id, /** @type {Buffer} */ (wynik.get(wzor)));
  return new Map([...wynik].sort((a, b) => (a[0] < b[0] ? -1 : 1)));
}

/**
 * An opaque blob on a transparent ground, part of its pixels noise, the share of noise
 * tuned until the file is about `cel` bytes.
 * @param {number} w
 * @param {number} h
 * @param {number} cel
 * @param {() => number} los
 */
function obrazekSzumu(w, h, cel, los) {
  const baza = [Math.floor(los() * 256), Math.floor(los() * 256), Math.floor(los() * 256)];
  const szum = new Uint8Array(w * h * 4);
  for (let i = 0; i < szum.length; i++) szum[i] = Math.floor(los() * 256);
  let udzial = 0.5;
  let najlepszy = zakodujPng(w, h, rysuj(w, h, baza, szum, udzial));
  for (let proba = 0; proba < 6 && Math.abs(najlepszy.length - cel) > cel * 0.03; proba++) {
    udzial = Math.min(1, Math.max(0, udzial * (cel / najlepszy.length)));
    najlepszy = zakodujPng(w, h, rysuj(w, h, baza, szum, udzial));
  }
  return najlepszy;
}

/**
 * @param {number} w
 * @param {number} h
 * @param {number[]} baza
 * @param {Uint8Array} szum
 * @param {number} udzial share of noisy pixels (0–1)
 */
function rysuj(w, h, baza, szum, udzial) {
  const px = new Uint8Array(w * h * 4);
  const cx = (w - 1) / 2, cy = (h - 1) / 2;
  const prog = Math.floor(udzial * 256);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const o = (y * w + x) * 4;
      const d = ((x - cx) / (w / 2)) ** 2 + ((y - cy) / (h / 2)) ** 2;
      if (d > 1.15 && udzial < 0.99) continue;
      const szumny = szum[o + 3] < prog;
      px[o] = szumny ? szum[o] : baza[0];
      px[o + 1] = szumny ? szum[o + 1] : baza[1];
      px[o + 2] = szumny ? szum[o + 2] : baza[2];
      px[o + 3] = d > 1 ? (szumny ? szum[o + 3] : 128) : 255;
    }
  }
  return px;
}

const NOTKA = 'SYNTETYCZNY katalog do pomiarów programu Agrolik: nazwy, liczby i obrazki są zmyślone, to nie są dane gry.\n'
  + 'SYNTHETIC catalog for measuring Agrolik: names, figures and pictures are made up, this is not game data.\n';

/**
 * The catalog and its pictures as a catalog package (zip). The pictures are stored, not
 * compressed again: PNG data is compressed already. A fixed time keeps the bytes the same.
 * @param {string} tekst the catalog's JSON text
 * @param {Map<string, Uint8Array>} ikony
 * @returns {Uint8Array}
 */
export function zbudujPaczke(tekst, ikony) {
  const mtime = new Date(Date.UTC(2026, 0, 1));
  /** @type {Record<string, [Uint8Array, {level: 0|6, mtime: Date}]>} */
  const pliki = {
    'katalog.json': [strToU8(tekst), { level: 6, mtime }],
    'SYNTETYCZNY.txt': [strToU8(NOTKA), { level: 6, mtime }],
  };
  for (const [id, png] of ikony) pliki[`ikony/${id}.png`] = [png, { level: 0, mtime }];
  return zipSync(pliki);
}

/**
 * Writes katalog.json, ikony/*.png and paczka.zip under `wyjscie` and returns the figures.
 * @param {string} wyjscie
 * @param {{ziarno?: number}} [opcje]
 */
export function wygeneruj(wyjscie, opcje = {}) {
  const ziarno = opcje.ziarno ?? 1;
  const katalog = zbudujKatalog(ziarno);
  const ikony = zbudujIkony(katalog, ziarno);
  // The catalog file is written last: its presence tells a complete set.
  rmSync(join(wyjscie, 'katalog.json'), { force: true });
  rmSync(join(wyjscie, 'paczka.zip'), { force: true });
  rmSync(join(wyjscie, 'ikony'), { recursive: true, force: true });
  mkdirSync(join(wyjscie, 'ikony'), { recursive: true });
  let bajty = 0, b64 = 0;
  for (const [id, png] of ikony) {
    writeFileSync(join(wyjscie, 'ikony', id + '.png'), png);
    bajty += png.length;
    b64 += Math.ceil(png.length / 3) * 4;
  }
  const tekst = zapiszKatalog(katalog);
  writeFileSync(join(wyjscie, 'paczka.zip'), zbudujPaczke(tekst, ikony));
  writeFileSync(join(wyjscie, 'katalog.json'), tekst);
  const rozne = new Set([...ikony.values()]).size;
  return { pozycje: katalog.pozycje.length, bajtyKatalogu: Buffer.byteLength(tekst), ikony: ikony.size, rozneObrazki: rozne, bajtyIkon: bajty, znakiBase64: b64 };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const arg = process.argv.slice(2);
  const opcja = (/** @type {string} */ n) => { const i = arg.indexOf(n); return i >= 0 ? arg[i + 1] : undefined; };
  const wyjscie = opcja('--out');
  if (!wyjscie) {
    console.error('usage: node bench/katalog-syntetyczny.mjs --out <folder> [--ziarno <n>]');
    process.exit(2);
  }
  const start = Date.now();
  const f = wygeneruj(resolve(wyjscie), { ziarno: Number(opcja('--ziarno') ?? 1) });
  console.log(`synthetic catalog: ${f.pozycje} records (${f.bajtyKatalogu} bytes of JSON), ` +
    `${f.ikony} icons (${f.rozneObrazki} distinct), ${f.bajtyIkon} bytes of PNG = ${f.znakiBase64} Base64 characters, ` +
    `in ${((Date.now() - start) / 1000).toFixed(1)} s -> ${wyjscie}`);
}
