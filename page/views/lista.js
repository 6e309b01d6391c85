// Exports: rysujListe(), odswiezFiltrOdmian(), wypelnijZakladki(), kliknijGrupe(el),
// kliknijOdmiane(el), kliknijTeren(el), kliknijPozycje(el), wpiszSzukanie(el),
// zmienSortowanie(el), zmienTylkoMoje(el), zmienPokazEventy(el) — the catalog column.
//
// Every drawing rebuilds the list from `stan`. With the full catalog that is up to
// 2,127 rows and their headers, too many to build between two keystrokes, so a drawing
// builds at once the count line and the rows in and near the view, stands in for the
// rest with two placeholders of the estimated height, and then builds the rest in
// slices of a few milliseconds, nearest first, until the list is whole. Rows out of
// view lay out at the same estimated height (content-visibility), so filling in the
// placeholders moves nothing on screen and the scroll position holds.

import { stan, ustawienia } from '../stan.js';
import { DANE, GRUPY, TERENY, ODMIANY, NAZWY_TERENU } from '../catalog/dane.js';
import { urlIkony, NA_BLAD } from '../catalog/ikony.js';
import { wszystkiePozycje, widoczne } from '../catalog/zapytanie.js';
import { fmtCzas } from '../format.js';
import { rysujKarte } from './karta.js';
import { el, $ } from './dom.js';
import {
  TEKST_PUSTEJ_LISTY, tekstLicznika, komorkaPoziomu, wpisyListy, oknoListy,
} from './lista-model.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('./lista-model.js').WpisListy} WpisListy */

/** Height of a one-line row, and the size rows out of view are laid out at (style.css). */
const WYS_WIERSZA = 52;
/** Offset of the first entry: the list's top padding and the count line. */
const POCZATEK = 36;
/** Margin built beyond the view, above and below. */
const ZAPAS = 400;
/** Time one slice of the background building may take, in ms. */
const PLASTER_MS = 4;
const PORCJA = 24;

let wysNaglowka = 34;
let naglowekZmierzony = false;

const ETYKIETY_GRUP = new Map(GRUPY);
/** @param {string} t */
const etykietaGrupy = (t) => ETYKIETY_GRUP.get(t) ?? t;
/** @param {string} f */
const nazwaTerenu = (f) => NAZWY_TERENU[f] ?? f;

// ---------------------------------------------------------------- record identity

/** @type {Map<Pozycja, number>} */
let indeksy = new Map();
/** @type {Pozycja[]|null} */
let indeksyDla = null;

/**
 * Position of a catalog record in the catalog (undefined for anything else).
 * @param {Pozycja} p
 */
function indeksWKatalogu(p) {
  if (indeksyDla !== DANE.pozycje) {
    indeksy = new Map();
    DANE.pozycje.forEach((q, i) => indeksy.set(q, i));
    indeksyDla = DANE.pozycje;
  }
  return indeksy.get(p);
}

/**
 * Position of a record in `wszystkiePozycje()`: names, categories and areas repeat in
 * the catalog, so the row carries this position to tell such records apart.
 * @param {Pozycja} p
 */
function indeksPozycji(p) {
  if (typeof p.wlasna === 'number') return p.wlasna;
  const k = indeksWKatalogu(p);
  return k === undefined ? -1 : ustawienia.eventowe.length + k;
}

/** @param {Pozycja} a @param {Pozycja} b */
const tenSamTrojnik = (a, b) => a.n === b.n && a.t === b.t && a.f === b.f;

/**
 * Whether the row of `p` is the selected item. Only that one record's row is marked,
 * not every row that shares its name, category and area.
 * @param {Pozycja} p
 */
function czyWybrana(p) {
  const w = stan.wybrana;
  if (!w) return false;
  if (w === p) return true;
  // The user's plants are rebuilt for every query; the selection is a snapshot of one.
  if (typeof p.wlasna === 'number') return w.wlasna === p.wlasna && tenSamTrojnik(w, p);
  if (typeof w.wlasna === 'number' || indeksWKatalogu(w) !== undefined) return false;
  return tenSamTrojnik(w, p);
}

// ---------------------------------------------------------------- building lines

/** @param {Pozycja} p @param {string|null} teren @param {string|null} odmiana */
function wiersz(p, teren, odmiana) {
  const b = el('button', 'poz');
  b.type = 'button';
  b.dataset.n = encodeURIComponent(p.n);
  b.dataset.t = p.t;
  b.dataset.f = p.f;
  b.dataset.i = String(indeksPozycji(p));
  b.setAttribute('aria-current', czyWybrana(p) ? 'true' : 'false');

  if (p.id) {
    const img = el('img', 'ikona');
    img.alt = '';
    img.loading = 'lazy';
    img.decoding = 'async';
    img.onerror = NA_BLAD;
    const url = urlIkony(p);
    // An empty source can only fail; mark it now instead of waiting for the error.
    if (url) img.src = url;
    else img.classList.add('brak');
    b.append(img);
  } else {
    b.append(el('span', 'ikona brak'));
  }

  const [tekstPoz, tytul] = komorkaPoziomu(p);
  const lvl = el('span', 'lvl mono', tekstPoz);
  lvl.title = tytul;

  const srodek = el('span', 'srodek');
  srodek.append(el('b', '', p.n));
  if (teren !== null) srodek.append(el('span', 'teren', teren));
  if (odmiana !== null) srodek.append(el('span', 'teren odmiana', odmiana));

  b.append(lvl, srodek, el('span', 'czas mono', fmtCzas(p.sek)));
  return b;
}

/** @param {WpisListy} w */
function linia(w) {
  return 'naglowek' in w ? el('div', 'naglowek-grupy', w.naglowek) : wiersz(w.p, w.teren, w.odmiana);
}

/** @param {WpisListy} w */
const wysokosc = (w) => ('naglowek' in w ? wysNaglowka : WYS_WIERSZA);

function zaslepka(wys) {
  const z = el('div', 'zaslepka');
  z.setAttribute('aria-hidden', 'true');
  z.style.height = wys + 'px';
  return z;
}

// ---------------------------------------------------------------- drawing

let pokolenie = 0;

/**
 * What the background building still has to do for the current drawing.
 * @type {null | {wpisy: WpisListy[], a: number, b: number, gora: HTMLElement|null, dol: HTMLElement|null,
 *   wysGora: number, wysDol: number, fokus: string|null}}
 */
let zaleglosci = null;

const kanal = typeof MessageChannel === 'function' ? new MessageChannel() : null;
if (kanal) kanal.port1.onmessage = (e) => budujDalej(e.data);

/** @param {number} pok */
function zaplanuj(pok) {
  if (kanal) kanal.port2.postMessage(pok);
  else setTimeout(() => budujDalej(pok), 0);
}

/** Key of a focused row, so the same row takes the focus back after a redraw. */
function kluczFokusu(lista) {
  const a = document.activeElement;
  if (!(a instanceof HTMLElement) || !a.classList.contains('poz') || !lista.contains(a)) return null;
  return `${a.dataset.i}|${a.dataset.n}|${a.dataset.t}|${a.dataset.f}`;
}

/** @param {HTMLElement} wiersz @param {string|null} klucz */
function oddajFokus(wiersz, klucz) {
  if (!klucz || !(wiersz instanceof HTMLElement) || !wiersz.classList.contains('poz')) return false;
  const d = wiersz.dataset;
  if (`${d.i}|${d.n}|${d.t}|${d.f}` !== klucz) return false;
  wiersz.focus({ preventScroll: true });
  return true;
}

/**
 * Scroll offset and height of the list as last seen, kept from its scroll and resize
 * events, so that a drawing never has to force a layout to learn them.
 * @type {WeakMap<HTMLElement, {gora: number, widok: number}>}
 */
const wymiary = new WeakMap();

/** @param {HTMLElement} lista */
function wymiaryListy(lista) {
  let w = wymiary.get(lista);
  if (!w) {
    w = { gora: lista.scrollTop, widok: lista.clientHeight };
    const ww = w;
    wymiary.set(lista, ww);
    lista.addEventListener('scroll', () => { ww.gora = lista.scrollTop; }, { passive: true });
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver((z) => { ww.widok = z[z.length - 1].contentRect.height; }).observe(lista);
    }
  }
  return w;
}

/** Rebuilds the list region from `widoczne()`. */
export function rysujListe() {
  const lista = $('lista');
  const wym = wymiaryListy(lista);
  pokolenie++;
  zaleglosci = null;
  if (!naglowekZmierzony) {
    const n = /** @type {HTMLElement|null} */ (lista.querySelector('.naglowek-grupy'));
    if (n && n.offsetHeight > 0) {
      wysNaglowka = n.getBoundingClientRect().height;
      naglowekZmierzony = true;
    }
  }
  const fokus = kluczFokusu(lista);
  const w = widoczne();
  if (w.length === 0) {
    lista.replaceChildren(el('p', 'pusto', TEKST_PUSTEJ_LISTY));
    return;
  }
  const grupowanie = stan.sort === 'lvl';
  const wpisy = wpisyListy(w, { grupowanie, pokazTeren: stan.teren === 'wszystko', etykietaGrupy, nazwaTerenu });
  const wysokosci = wpisy.map(wysokosc);
  // Until the first layout the height is unknown; a tall guess only builds more at once.
  const { a, b } = oknoListy(wysokosci, POCZATEK, wym.gora, wym.widok || 1200, ZAPAS);

  const frag = document.createDocumentFragment();
  frag.append(el('div', 'licznik', tekstLicznika(w.length, grupowanie)));
  let wysGora = 0;
  for (let i = 0; i < a; i++) wysGora += wysokosci[i];
  let wysDol = 0;
  for (let i = b; i < wpisy.length; i++) wysDol += wysokosci[i];
  const gora = a > 0 ? zaslepka(wysGora) : null;
  if (gora) frag.append(gora);
  let zfokusowac = null;
  for (let i = a; i < b; i++) {
    const l = linia(wpisy[i]);
    if (fokus && !zfokusowac && l.classList.contains('poz')) {
      const d = l.dataset;
      if (`${d.i}|${d.n}|${d.t}|${d.f}` === fokus) zfokusowac = l;
    }
    frag.append(l);
  }
  const dol = b < wpisy.length ? zaslepka(wysDol) : null;
  if (dol) frag.append(dol);
  lista.replaceChildren(frag);
  if (zfokusowac) zfokusowac.focus({ preventScroll: true });

  if (gora || dol) {
    zaleglosci = { wpisy, a, b, gora, dol, wysGora, wysDol, fokus: zfokusowac ? null : fokus };
    zaplanuj(pokolenie);
  }
}

/**
 * One slice of the background building: entries just above what is built first (the
 * header of the group in view among them), then the ones below.
 * @param {number} pok
 */
function budujDalej(pok) {
  const z = zaleglosci;
  if (pok !== pokolenie || !z) return;
  const t0 = performance.now();
  do {
    if (z.gora) {
      const k = Math.max(0, z.a - PORCJA);
      const frag = document.createDocumentFragment();
      for (let i = k; i < z.a; i++) {
        frag.append(linia(z.wpisy[i]));
        z.wysGora -= wysokosc(z.wpisy[i]);
      }
      z.a = k;
      if (k === 0) {
        z.gora.replaceWith(frag);
        z.gora = null;
      } else {
        z.gora.style.height = Math.max(0, z.wysGora) + 'px';
        z.gora.after(frag);
      }
    } else if (z.dol) {
      const k = Math.min(z.wpisy.length, z.b + PORCJA);
      const frag = document.createDocumentFragment();
      for (let i = z.b; i < k; i++) {
        frag.append(linia(z.wpisy[i]));
        z.wysDol -= wysokosc(z.wpisy[i]);
      }
      z.b = k;
      if (k === z.wpisy.length) {
        z.dol.replaceWith(frag);
        z.dol = null;
      } else {
        z.dol.style.height = Math.max(0, z.wysDol) + 'px';
        z.dol.before(frag);
      }
    } else {
      break;
    }
  } while (performance.now() - t0 < PLASTER_MS);
  if (z.fokus && document.activeElement === document.body) {
    for (const r of $('lista').querySelectorAll('.poz')) if (oddajFokus(/** @type {HTMLElement} */ (r), z.fokus)) { z.fokus = null; break; }
  }
  if (z.gora || z.dol) zaplanuj(pok);
  else zaleglosci = null;
}

/** Whether the list is whole (no placeholders left); the benchmark and tests wait on it. */
export function listaGotowa() {
  return zaleglosci === null;
}

// ---------------------------------------------------------------- filter bars

/** Fills the three bars once, one button per vocabulary entry, 'wszystko' pressed. */
export function wypelnijZakladki() {
  /** @type {[string, ReadonlyArray<readonly [string, string]>, string][]} */
  const paski = [['zakladki', GRUPY, 'grupa'], ['tereny', TERENY, 'teren'], ['odmiany', ODMIANY, 'odmiana']];
  for (const [idPaska, tabela, atrybut] of paski) {
    $(idPaska).replaceChildren(...tabela.map(([id, etykieta]) => {
      const b = el('button', '', etykieta);
      b.type = 'button';
      b.dataset[atrybut] = id;
      b.setAttribute('aria-pressed', id === 'wszystko' ? 'true' : 'false');
      return b;
    }));
  }
}

/** @param {string} idPaska @param {string} atrybut @param {string} wybrany */
function wcisnij(idPaska, atrybut, wybrany) {
  for (const b of $(idPaska).querySelectorAll('button')) {
    b.setAttribute('aria-pressed', /** @type {HTMLElement} */ (b).dataset[atrybut] === wybrany ? 'true' : 'false');
  }
}

/** Varieties concern pens and workshops only; elsewhere the variety filter goes away. */
export function odswiezFiltrOdmian() {
  const pokaz = stan.grupa === 'wszystko' || stan.grupa === 'zagrody' || stan.grupa === 'fabryki';
  $('filtrOdmian').hidden = !pokaz;
  if (!pokaz && stan.odmiana !== 'wszystko') {
    stan.odmiana = 'wszystko';
    wcisnij('odmiany', 'odmiana', 'wszystko');
  }
}

/** @param {HTMLElement} b */
export function kliknijGrupe(b) {
  stan.grupa = b.dataset.grupa ?? 'wszystko';
  wcisnij('zakladki', 'grupa', stan.grupa);
  odswiezFiltrOdmian();
  rysujListe();
}

/** @param {HTMLElement} b */
export function kliknijOdmiane(b) {
  stan.odmiana = b.dataset.odmiana ?? 'wszystko';
  wcisnij('odmiany', 'odmiana', stan.odmiana);
  rysujListe();
}

/** @param {HTMLElement} b */
export function kliknijTeren(b) {
  stan.teren = b.dataset.teren ?? 'wszystko';
  wcisnij('tereny', 'teren', stan.teren);
  rysujListe();
}

/**
 * A click inside a row selects exactly that row's record: the position it carries,
 * checked against its name, category and area (the user's plants may have changed
 * since the drawing), else the first record with that triple.
 * @param {HTMLElement} b
 */
export function kliknijPozycje(b) {
  let n;
  try {
    n = decodeURIComponent(b.dataset.n ?? '');
  } catch {
    return;
  }
  const klucz = { n, t: b.dataset.t ?? '', f: b.dataset.f ?? '' };
  const wszystkie = wszystkiePozycje();
  const i = Number(b.dataset.i);
  const zIndeksu = Number.isInteger(i) && i >= 0 ? wszystkie[i] : undefined;
  const p = zIndeksu && tenSamTrojnik(zIndeksu, /** @type {Pozycja} */ (klucz))
    ? zIndeksu
    : wszystkie.find((q) => tenSamTrojnik(q, /** @type {Pozycja} */ (klucz)));
  if (!p) return;
  stan.wybrana = p;
  stan.mods = {};
  stan.wariant = '0';
  stan.poleR = '2x2';
  rysujListe();
  rysujKarte();
}

/** @param {HTMLInputElement} pole */
export function wpiszSzukanie(pole) {
  stan.szukaj = pole.value;
  rysujListe();
}

/** @param {HTMLSelectElement} s */
export function zmienSortowanie(s) {
  stan.sort = s.value;
  rysujListe();
}

/** @param {HTMLInputElement} c */
export function zmienTylkoMoje(c) {
  stan.tylkoMoje = c.checked;
  rysujListe();
}

/** @param {HTMLInputElement} c */
export function zmienPokazEventy(c) {
  stan.pokazEventy = c.checked;
  rysujListe();
}
