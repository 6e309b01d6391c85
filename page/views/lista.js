// The catalog column.
//
// The list owns the filters and the order the player chose (`filtry`), kept for the life
// of the window and never stored. Every drawing rebuilds the list from them. With the full catalog that is up to
// 2,127 rows and their headers, too many to build between two keystrokes, so a drawing
// builds at once the count line, the rows in and near the view and the header of the
// group in view, and stands in for the rest with placeholders; rows are built as they
// scroll near the view (keyboard focus moving down the rows scrolls them too).
// Every line has a height fixed by the stylesheet for its kind (one-line name, a tag line
// or not, header), so placeholders have exactly the height of what they stand for: the
// list's height is right from the first drawing and building rows moves nothing.

import { ustawienia } from '../store/wartosci.js';
import { DANE, GRUPY, TERENY, ODMIANY, NAZWY_TERENU } from '../catalog/dane.js';
import { urlIkony, NA_BLAD } from '../catalog/ikony.js';
import { wszystkiePozycje, polacz, sortuj, filtruj, filtrujMiejsca } from '../catalog/zapytanie.js';
import { fmtCzas } from '../formatowanie.js';
import { el, $ } from '../dom.js';
import { zglosBlad } from '../bezpiecznie.js';
import { formaPozycjiLicznika } from '../liczebniki.js';
import {
  TEKST_PUSTEJ_LISTY, tekstLicznika, komorkaPoziomu, ukladListy, wpisUkladu, przesuniecieLinii, naglowkowPrzed,
  oknoWgPrzesuniec, podsumowanieFiltrow,
} from './lista-model.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('./lista-model.js').WpisListy} WpisListy */
/** @typedef {import('./lista-model.js').OpcjeListy} OpcjeListy */
/** @typedef {import('./lista-model.js').UkladListy} UkladListy */

/**
 * What the list draws while the planner is on.
 * @typedef {object} PlanListy
 * @property {Pozycja[]} pozycje the records shown, in the planner's order
 * @property {string} linia the line above the rows
 * @property {string} pusto the text of an empty list
 * @property {(p: Pozycja) => {gora: string, dol: string, opis: string} | null} figury a row's figures
 * @property {((p: Pozycja) => string) | null} naglowek the heading of a row's farm, when rows
 *   of both farms' experience are shown (each farm ranked under its own), else null
 */

/**
 * The filters and the order, as the bars, the search field and the boxes set them.
 * @type {import('../catalog/zapytanie.js').OpcjeZapytania}
 */
const filtry = {
  grupa: 'wszystko',
  teren: 'wszystko',
  odmiana: 'wszystko',
  szukaj: '',
  sort: 'lvl',
  tylkoMoje: true,
  pokazEventy: false,
};

/**
 * What the list takes from the other regions, handed in by the page's start (main.js),
 * so that none of them imports another: the planner's ranking as data, its control's
 * refresh and its line for the folded filters (the planner is off until then); the
 * levels the header shows; the item the card shows.
 * @typedef {object} ZrodlaListy
 * @property {(filtr: (pozycje: Pozycja[]) => Pozycja[]) => PlanListy|null} plan null while off
 * @property {(f: Readonly<import('../catalog/zapytanie.js').OpcjeZapytania>) => void} odswiezPlaner
 * @property {() => string|null} podsumowaniePlanera null while off
 * @property {() => import('../catalog/zapytanie.js').Poziomy} poziomy
 * @property {() => Pozycja|null} wybrana
 */

/** @type {ZrodlaListy} */
let zrodla = {
  plan: () => null,
  odswiezPlaner: () => {},
  podsumowaniePlanera: () => null,
  poziomy: () => ({ glowna: 0, bahama: 0 }),
  wybrana: () => null,
};

/** @param {ZrodlaListy} z */
export function podajZrodla(z) {
  zrodla = z;
}

/** Margin built beyond the view, above and below. */
const ZAPAS = 400;

/**
 * Heights of the list's lines, from the stylesheet's custom properties, which also set
 * them (read once: they do not change while the page lives).
 * @type {{wiersz: number, naglowek: number, licznik: number} | null}
 */
let wys = null;
function wysokosciLinii() {
  if (!wys) {
    const styl = getComputedStyle(document.documentElement);
    /** @param {string} nazwa @param {number} domyslna */
    const px = (nazwa, domyslna) => {
      const v = parseFloat(styl.getPropertyValue(nazwa));
      return v > 0 ? v : domyslna;
    };
    wys = {
      wiersz: px('--wys-wiersza', 52),
      naglowek: px('--wys-naglowka', 34),
      licznik: px('--wys-licznika', 36),
    };
  }
  return wys;
}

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
  const w = zrodla.wybrana();
  if (!w) return false;
  if (w === p) return true;
  // The user's plants are rebuilt for every query; the selection is a snapshot of one.
  if (typeof p.wlasna === 'number') return w.wlasna === p.wlasna && tenSamTrojnik(w, p);
  if (typeof w.wlasna === 'number' || indeksWKatalogu(w) !== undefined) return false;
  return tenSamTrojnik(w, p);
}

// ---------------------------------------------------------------- building lines

/**
 * Figures a row shows in place of the base time: the planner's, on two lines.
 * @typedef {{gora: string, dol: string, opis: string}} Figury
 */

/** @param {Pozycja} p @param {string|null} teren @param {string|null} odmiana @param {Figury|null} figury */
function wiersz(p, teren, odmiana, figury) {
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
  // A long temple stage ("XIII/86") is set tighter so that it stays inside its cell.
  const lvl = el('span', tekstPoz.length > 5 ? 'lvl mono ciasny' : 'lvl mono', tekstPoz);
  lvl.title = tytul;

  // The name takes one line and the tags the next, so every row has the same height;
  // a name too long for its line ends in an ellipsis and shows whole on hover.
  const srodek = el('span', 'srodek');
  const nazwa = el('b', '', p.n);
  nazwa.title = p.n;
  srodek.append(nazwa);
  if (teren !== null || odmiana !== null) {
    const znaczki = el('span', 'znaczki');
    if (teren !== null) znaczki.append(el('span', 'teren', teren));
    if (odmiana !== null) znaczki.append(el('span', 'teren odmiana', odmiana));
    srodek.append(znaczki);
  }

  if (figury) {
    const f = el('span', 'czas planer-fig');
    f.append(el('span', '', figury.gora), el('span', '', figury.dol));
    f.title = figury.opis;
    b.append(lvl, srodek, f);
  } else {
    b.append(lvl, srodek, el('span', 'czas mono', fmtCzas(p.sek)));
  }
  return b;
}

/** Line elements of the current drawing to their entry's position. @type {WeakMap<Element, number>} */
let indeksyLinii = new WeakMap();

// Rows already made, by what they show. A redraw (each keystroke in the search field)
// mostly shows rows it showed a moment ago: taking those again spares making them and,
// in WebKitGTK above all, decoding their pictures once more.
/** @type {Map<string, HTMLElement>} */
const pulaWierszy = new Map();
const ROZMIAR_PULI = 800;
/** @type {Pozycja[]|null} */
let pulaDla = null;
/** The picture each kept row was made with. @type {WeakMap<HTMLElement, string>} */
const obrazkiWierszy = new WeakMap();

/**
 * What a row shows, as a key: the record (the catalog's own records by position, the
 * user's plants, which are rebuilt and may be edited, by what is drawn of them), its
 * tags and the planner's figures. Its picture is checked apart.
 * @param {Pozycja} p @param {string|null} teren @param {string|null} odmiana @param {Figury|null} figury
 */
function kluczWiersza(p, teren, odmiana, figury) {
  const wlasny = typeof p.wlasna === 'number' ? `${p.wlasna}|${p.n}|${p.sek}` : indeksWKatalogu(p);
  return `${wlasny}|${teren ?? ''}|${odmiana ?? ''}` + (figury ? `|${figury.opis}` : '');
}

/** @param {WpisListy} w */
function linia(w) {
  if ('naglowek' in w) return el('div', 'naglowek-grupy', w.naglowek);
  // Another catalog (or pictures put in since) makes every kept row stale.
  if (pulaDla !== DANE.pozycje) {
    pulaWierszy.clear();
    pulaDla = DANE.pozycje;
  }
  const figury = rys?.figury ? rys.figury(w.p) : null;
  const klucz = kluczWiersza(w.p, w.teren, w.odmiana, figury);
  let b = pulaWierszy.get(klucz);
  // Pictures come in after the first drawing, and may change: a row made with another
  // picture is made again.
  if (b && obrazkiWierszy.get(b) !== urlIkony(w.p)) b = undefined;
  if (b) {
    b.setAttribute('aria-current', czyWybrana(w.p) ? 'true' : 'false');
    b.dataset.i = String(indeksPozycji(w.p));
    return b;
  }
  b = wiersz(w.p, w.teren, w.odmiana, figury);
  obrazkiWierszy.set(b, urlIkony(w.p));
  if (pulaWierszy.size >= ROZMIAR_PULI) pulaWierszy.clear();
  pulaWierszy.set(klucz, b);
  return b;
}

/** @param {number} wys */
function zaslepka(wys) {
  const z = el('div', 'zaslepka');
  z.setAttribute('aria-hidden', 'true');
  z.style.height = wys + 'px';
  return z;
}

// ---------------------------------------------------------------- drawing

/**
 * The current drawing: the records shown and the list's lines laid out over them (an
 * entry is made of a line only when it is built), each line's offset, and the
 * stretches not built yet, each stood in for by a placeholder.
 * @type {null | {lista: HTMLElement, pozycje: ReadonlyArray<Pozycja>, opcje: OpcjeListy, uklad: UkladListy,
 *   przed: (k: number) => number,
 *   luki: {od: number, do: number, el: HTMLElement}[], fokus: string|null, fokusuj: HTMLElement|null,
 *   figury: ((p: Pozycja) => Figury|null) | null, pominiete: number}}
 */
let rys = null;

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
    // Scroll events come once per frame, before it is drawn: rows built here are in
    // that very frame, so scrolling never shows an empty stretch.
    lista.addEventListener('scroll', () => { ww.gora = lista.scrollTop; dobuduj(); }, { passive: true });
    // Tab moves the focus faster than scrolling builds: the rows next to a focused row
    // are built at once, so Tab and Shift+Tab always find the next one.
    lista.addEventListener('focusin', (e) => {
      const k = rys ? indeksyLinii.get(/** @type {Element} */ (e.target)) : undefined;
      if (k !== undefined) zbuduj(Math.max(0, k - 3), k + 4);
    });
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver((z) => {
        ww.widok = z[z.length - 1].contentRect.height;
        dobuduj();
      }).observe(lista);
    }
  }
  return w;
}

/**
 * Key of a focused row, so the same row takes the focus back after a redraw.
 * @param {HTMLElement} lista
 */
function kluczFokusu(lista) {
  const a = document.activeElement;
  if (!(a instanceof HTMLElement) || !a.classList.contains('poz') || !lista.contains(a)) return null;
  return `${a.dataset.i}|${a.dataset.n}|${a.dataset.t}|${a.dataset.f}`;
}

/**
 * Entry `k` of the current drawing as a line; one that cannot be built (a record no row
 * can show) stands as an empty gap of its height and is counted on the count line, so
 * that one record never costs the player the rest of the list.
 * @param {number} k
 * @returns {HTMLElement}
 */
function liniaLubLuka(k) {
  const r = /** @type {NonNullable<typeof rys>} */ (rys);
  try {
    return linia(wpisUkladu(r.pozycje, r.opcje, r.uklad, k));
  } catch (blad) {
    zglosBlad(blad);
    r.pominiete += 1;
    const licznik = r.lista.querySelector('.licznik');
    if (licznik) {
      licznik.querySelector('.licznik-pominiete')?.remove();
      licznik.append(el('span', 'licznik-pominiete', ` · nie da się pokazać: ${r.pominiete} ${formaPozycjiLicznika(r.pominiete)}`));
    }
    return zaslepka(r.przed(k + 1) - r.przed(k));
  }
}

/**
 * Builds entries [a, b) where they are still placeholders.
 * @param {number} a
 * @param {number} b
 */
function zbuduj(a, b) {
  if (!rys) return;
  const { luki, przed, pozycje, opcje, uklad } = rys;
  for (let i = 0; i < luki.length; i++) {
    const l = luki[i];
    if (l.do <= a || l.od >= b) continue;
    const s = Math.max(a, l.od);
    const e = Math.min(b, l.do);
    const frag = document.createDocumentFragment();
    const nowe = [];
    if (s > l.od) {
      const z = zaslepka(przed(s) - przed(l.od));
      frag.append(z);
      nowe.push({ od: l.od, do: s, el: z });
    }
    for (let k = s; k < e; k++) {
      const linijka = liniaLubLuka(k);
      indeksyLinii.set(linijka, k);
      frag.append(linijka);
      if (rys.fokus && linijka.classList.contains('poz')) {
        const d = linijka.dataset;
        if (`${d.i}|${d.n}|${d.t}|${d.f}` === rys.fokus) rys.fokusuj = linijka;
      }
    }
    if (e < l.do) {
      const z = zaslepka(przed(l.do) - przed(e));
      frag.append(z);
      nowe.push({ od: e, do: l.do, el: z });
    }
    l.el.replaceWith(frag);
    luki.splice(i, 1, ...nowe);
    i += nowe.length - 1;
  }
}

/**
 * Builds what is in view and near it, and the header of the group in view, which
 * sticks at the top of the list.
 */
function dobuduj() {
  if (!rys || !rys.luki.length) return;
  const wym = wymiaryListy(rys.lista);
  // Until the first layout the height is unknown; a tall guess only builds more at once.
  const { uklad } = rys;
  const { a, b } = oknoWgPrzesuniec(rys.przed, uklad.ile, wysokosciLinii().licznik, wym.gora, wym.widok || 1200, ZAPAS);
  zbuduj(a, b);
  // The last header at or above the first line built.
  const h = naglowkowPrzed(uklad, Math.min(a, uklad.ile - 1) + 1);
  if (h > 0) zbuduj(uklad.naglowki[h - 1], uklad.naglowki[h - 1] + 1);
  if (rys.fokusuj) {
    if (document.activeElement === document.body || document.activeElement === null) rys.fokusuj.focus({ preventScroll: true });
    rys.fokus = null;
    rys.fokusuj = null;
  }
}

// The order of every record, kept while the catalog, the user's plants and the order stay
// the same: each keystroke then only filters. Filtering keeps the order and the sort is
// stable, so filtering the ordered records gives what `widoczne()` gives.
/** @type {{pozycje: Pozycja[], eventowe: string, sort: string, wynik: Pozycja[]} | null} */
let uporzadkowane = null;

/**
 * The records in order and the positions of those the filters let through.
 * @returns {{pozycje: Pozycja[], miejsca: Int32Array}}
 */
function widoczne() {
  const eventowe = JSON.stringify(ustawienia.eventowe);
  let u = uporzadkowane;
  if (!u || u.pozycje !== DANE.pozycje || u.eventowe !== eventowe || u.sort !== filtry.sort) {
    u = uporzadkowane = { pozycje: DANE.pozycje, eventowe, sort: filtry.sort, wynik: sortuj(polacz(ustawienia.eventowe, DANE.pozycje), filtry.sort) };
  }
  return { pozycje: u.wynik, miejsca: filtrujMiejsca(u.wynik, filtry, zrodla.poziomy()) };
}

/**
 * The planner's line in place of the count line, as tall as that one (up to two lines
 * of text).
 * @param {string} tekst
 */
function liniaPlanu(tekst) {
  const l = el('div', 'licznik planer-linia');
  l.append(el('span', '', tekst));
  l.title = tekst;
  return l;
}

/**
 * Rebuilds the list region from `widoczne()`. The count line and every line in and near
 * the view are real at once; the rest of the list stands in as placeholders of the
 * lines' height and is built as it scrolls into view, so a redraw costs the same for
 * ten rows as for 2,127.
 */
export function rysujListe() {
  const lista = $('lista');
  wymiaryListy(lista);
  odswiezPodsumowanie();
  zrodla.odswiezPlaner(filtry);
  const fokus = kluczFokusu(lista);
  // While the planner is on, it gives the order and each row's figures; the filters
  // are the list's own.
  const plan = zrodla.plan((pozycje) => filtruj(pozycje, filtry, zrodla.poziomy()));
  const { pozycje, miejsca } = plan ? { pozycje: plan.pozycje, miejsca: null } : widoczne();
  const ile = miejsca ? miejsca.length : pozycje.length;
  if (ile === 0) {
    rys = null;
    if (plan) lista.replaceChildren(liniaPlanu(plan.linia), el('p', 'pusto', plan.pusto));
    else lista.replaceChildren(el('p', 'pusto', TEKST_PUSTEJ_LISTY));
    return;
  }
  // A ranking has no groups: the planner's list is headed only by farm, when it ranks both.
  const grupowanie = !plan && filtry.sort === 'lvl';
  /** @type {OpcjeListy} */
  const opcje = {
    grupowanie, pokazTeren: filtry.teren === 'wszystko', etykietaGrupy, nazwaTerenu, naglowek: plan?.naglowek ?? null,
  };
  const uklad = ukladListy(pozycje, miejsca, opcje);
  const h = wysokosciLinii();
  /** @param {number} k */
  const przed = (k) => przesuniecieLinii(uklad, k, h.naglowek, h.wiersz);
  const calosc = zaslepka(przed(uklad.ile));
  indeksyLinii = new WeakMap();
  rys = {
    lista, pozycje, opcje, uklad, przed, luki: [{ od: 0, do: uklad.ile, el: calosc }], fokus, fokusuj: null,
    figury: plan ? plan.figury : null, pominiete: 0,
  };
  lista.replaceChildren(plan ? liniaPlanu(plan.linia) : el('div', 'licznik', tekstLicznika(ile, grupowanie)), calosc);
  dobuduj();
}

// ---------------------------------------------------------------- the filter fold

// On a short window the filter groups, the order and the two boxes fold behind one
// "Filtry" button (the stylesheet decides when), so that the list keeps room for rows;
// the button says what they hold. Whether the user left them open is remembered apart
// from the settings record: it is a matter of this machine's window, not of a profile.
const KLUCZ_FILTROW = 'ag2-filtry';

let podsumowanie = '';

/** Writes on the fold button what the filters now hold. */
function odswiezPodsumowanie() {
  const tekst = podsumowanieFiltrow({ ...filtry, planer: zrodla.podsumowaniePlanera() }, { grupy: GRUPY, tereny: TERENY, odmiany: ODMIANY });
  if (tekst === podsumowanie) return;
  podsumowanie = tekst;
  const cel = document.getElementById('podsumowanieFiltrow');
  if (cel) cel.textContent = tekst;
  document.getElementById('pokazFiltry')?.setAttribute('title', `Filtry: ${tekst}`);
}

/** @param {boolean} otwarte */
function ustawFiltry(otwarte) {
  document.getElementById('pokazFiltry')?.setAttribute('aria-expanded', otwarte ? 'true' : 'false');
  // Folded only where the stylesheet shows the button; taller windows show them anyway.
  document.getElementById('filtry')?.classList.toggle('zwiniete', !otwarte);
}

function przelaczFiltry() {
  const otwarte = document.getElementById('pokazFiltry')?.getAttribute('aria-expanded') !== 'true';
  ustawFiltry(otwarte);
  try {
    localStorage.setItem(KLUCZ_FILTROW, otwarte ? '1' : '0');
  } catch {
    // Storage refused: the choice holds until the window closes.
  }
}

/**
 * The fold as the user last left it, in this tab or another one (folded at first).
 * @param {StorageEvent} [zdarzenie] another tab's change of local storage: taken only
 *   when it is the fold's own (or storage was cleared)
 */
export function odczytajZwiniecieFiltrow(zdarzenie) {
  if (zdarzenie && zdarzenie.key !== null && zdarzenie.key !== KLUCZ_FILTROW) return;
  let otwarte = false;
  try {
    otwarte = localStorage.getItem(KLUCZ_FILTROW) === '1';
  } catch {
    // No storage: folded.
  }
  ustawFiltry(otwarte);
}

/** The fold as the user last left it, and its button's action. */
function przygotujFiltry() {
  odczytajZwiniecieFiltrow();
  document.getElementById('pokazFiltry')?.addEventListener('click', przelaczFiltry);
  odswiezPodsumowanie();
}

// ---------------------------------------------------------------- filter bars

/**
 * Fills the three bars once, one button per vocabulary entry, 'wszystko' pressed, and
 * sets up the filter fold.
 */
export function wypelnijZakladki() {
  przygotujFiltry();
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
  const pokaz = filtry.grupa === 'wszystko' || filtry.grupa === 'zagrody' || filtry.grupa === 'fabryki';
  $('filtrOdmian').hidden = !pokaz;
  if (!pokaz && filtry.odmiana !== 'wszystko') {
    filtry.odmiana = 'wszystko';
    wcisnij('odmiany', 'odmiana', 'wszystko');
  }
}

/** @param {HTMLElement} b */
export function kliknijGrupe(b) {
  filtry.grupa = b.dataset.grupa ?? 'wszystko';
  wcisnij('zakladki', 'grupa', filtry.grupa);
  odswiezFiltrOdmian();
  rysujListe();
}

/** @param {HTMLElement} b */
export function kliknijOdmiane(b) {
  filtry.odmiana = b.dataset.odmiana ?? 'wszystko';
  wcisnij('odmiany', 'odmiana', filtry.odmiana);
  rysujListe();
}

/** @param {HTMLElement} b */
export function kliknijTeren(b) {
  filtry.teren = b.dataset.teren ?? 'wszystko';
  wcisnij('tereny', 'teren', filtry.teren);
  rysujListe();
}

/**
 * The record of a row that was clicked: the position it carries, checked against its
 * name, category and area (the user's plants may have changed since the drawing), else
 * the first record with that triple; null when there is none.
 * @param {HTMLElement} b
 * @returns {Pozycja|null}
 */
export function pozycjaWiersza(b) {
  let n;
  try {
    n = decodeURIComponent(b.dataset.n ?? '');
  } catch {
    return null;
  }
  const klucz = { n, t: b.dataset.t ?? '', f: b.dataset.f ?? '' };
  const wszystkie = wszystkiePozycje(ustawienia.eventowe);
  const i = Number(b.dataset.i);
  const zIndeksu = Number.isInteger(i) && i >= 0 ? wszystkie[i] : undefined;
  const p = zIndeksu && tenSamTrojnik(zIndeksu, /** @type {Pozycja} */ (klucz))
    ? zIndeksu
    : wszystkie.find((q) => tenSamTrojnik(q, /** @type {Pozycja} */ (klucz)));
  return p ?? null;
}

/** @param {HTMLInputElement} pole */
export function wpiszSzukanie(pole) {
  filtry.szukaj = pole.value;
  rysujListe();
}

/** @param {HTMLSelectElement} s */
export function zmienSortowanie(s) {
  filtry.sort = s.value;
  rysujListe();
}

/** @param {HTMLInputElement} c */
export function zmienTylkoMoje(c) {
  filtry.tylkoMoje = c.checked;
  rysujListe();
}

/** @param {HTMLInputElement} c */
export function zmienPokazEventy(c) {
  filtry.pokazEventy = c.checked;
  rysujListe();
}
