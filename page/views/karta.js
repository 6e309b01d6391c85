// The item card and its inputs.
//
// The card owns what it shows: the chosen item and the choices made for it (`wybor`),
// kept for the life of the window and never stored. It is rebuilt whole from them at
// every change and keeps nothing between
// drawings; only the ticker's refresh touches it in place, and then only the text of
// the ready-time tile. Catalog and user texts always go in as text nodes.

import { teraz } from '../zegar.js';
import { ustawienia } from '../store/wartosci.js';
import { DANE } from '../catalog/dane.js';
import { pozycjaEventowa } from '../catalog/index.js';
import { rowne } from '../store/scalanie.js';
import { urlIkony, NA_BLAD } from '../catalog/ikony.js';
import {
  NAZWY_WARIANTU, runyProfilu, pozycjaZWariantem, wariantyPozycji, modyfikatoryDla, aktywneRuny,
  policz, dochody,
} from '../calc/index.js';
import {
  metryczkaKarty, ostrzezeniaKarty, udzialPaska, zegaryKarty, kafelkiKarty, terminZbioru,
  odczytajIlePol, blokadyTerminu,
} from './karta-model.js';
import { poleLiczbowe, sprawdzPole } from '../kontrolki/pole-liczby.js';
import { el } from '../dom.js';
import { zglosBlad } from '../bezpiecznie.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */

const MLYN_NIE = ['Woda', 'Super Pasza'];

/** @type {import('../typy.js').WyborKarty} */
const wybor = { wybrana: null, wariant: '0', poleR: '2x2', mods: {}, pola: 1 };

/** @returns {import('../typy.js').WyborKarty} a copy of what the card shows */
export function wyborKarty() {
  return { ...wybor };
}

/** @returns {Pozycja|null} the item the card shows (the list marks its row) */
export function wybranaKarty() {
  return wybor.wybrana;
}

/**
 * An item chosen in the list, with the modifiers to start from; variant and field size
 * start plain, the count stays.
 * @param {Pozycja} p
 * @param {Record<string, boolean>} mods
 */
export function wybierz(p, mods) {
  wybor.wybrana = p;
  wybor.mods = mods;
  wybor.wariant = '0';
  wybor.poleR = '2x2';
}

/** The look of the main button, for the chosen variant or field size. @param {HTMLElement} b */
function oznacz(b) {
  b.style.background = 'var(--bursztyn)';
  b.style.borderColor = 'var(--bursztyn)';
  b.style.color = '#1a1208';
}

/**
 * A row of compact choice buttons (size variant or field size).
 * @param {string} podpis
 * @param {string} atrybut
 * @param {[string, string][]} opcje key and text
 * @param {string} wybrana
 */
function rzadWyboru(podpis, atrybut, opcje, wybrana) {
  const rzad = el('div', 'polazestaw', null, [el('span', '', podpis)]);
  rzad.style.marginTop = '14px';
  for (const [klucz, tekst] of opcje) {
    const b = el('button', 'btn', tekst);
    b.type = 'button';
    b.setAttribute(atrybut, klucz);
    b.style.padding = '7px 14px';
    b.style.fontSize = '13px';
    const jest = klucz === wybrana;
    b.setAttribute('aria-pressed', jest ? 'true' : 'false');
    if (jest) oznacz(b);
    rzad.append(b);
  }
  return rzad;
}

/**
 * @param {Pozycja} p
 * @param {import('./karta-model.js').Wynik} w
 */
function blokCzasu(p, w) {
  const blok = el('div', 'dojrzewanie');
  const zegary = el('div', 'zegary');
  if (p.sekZ === 'brak') {
    const duzy = el('span', 'duzyczas mono', 'brak danych', [el('small', '', 'o czasie produkcji tej paszy')]);
    duzy.style.fontSize = '22px';
    zegary.append(duzy);
    blok.append(zegary);
    return blok;
  }
  const udzial = udzialPaska(w.czas, w.czasBazowy);
  const skrocony = el('div', 'skrocony');
  skrocony.style.width = udzial + '%';
  blok.append(el('div', 'tor', null, [
    el('div', 'baza'),
    skrocony,
    el('span', 'etykieta', udzial < 100 ? 'pełny czas bez modyfikatorów' : ''),
  ]));
  const z = zegaryKarty(w);
  zegary.append(el('span', 'duzyczas mono', z.czas, [el('small', '', 'czas dojrzewania')]));
  if ('bazowy' in z) {
    zegary.append(el('span', 'przekreslony mono', z.bazowy), el('span', 'oszczedzone mono', z.oszczedzone));
  }
  blok.append(zegary);
  return blok;
}

/** @param {import('./karta-model.js').Kafel[]} kafle */
function siatkaKafli(kafle) {
  const siatka = el('div', 'kafelki');
  for (const k of kafle) {
    const wart = el('div', 'wart mono', k.wart);
    if (k.termin) wart.style.fontSize = '16px';
    const kafel = el('div', 'kafel', null, [el('div', 'etyk', k.etyk), wart, el('div', 'dop', k.dop)]);
    if (k.termin) kafel.setAttribute('data-termin', '');
    siatka.append(kafel);
  }
  return siatka;
}

/** A muted note under a grid. @param {string} tekst @param {string} margines */
function notka(tekst, margines) {
  const n = el('p', 'dop', tekst);
  n.style.color = 'var(--wapno-cichy)';
  n.style.marginTop = margines;
  return n;
}

/** @param {Pozycja} p */
function sekcjaSkladnikow(p) {
  const siatka = el('div', 'mods');
  for (const s of /** @type {{n: string, ile: number}[]} */ (p.sklad)) {
    const box = el('label', 'mod skladnik', null, [el('span', '', String(s.n)), el('span', 'efekt mono', '× ' + String(s.ile))]);
    box.style.cursor = 'default';
    siatka.append(box);
  }
  return el('div', 'sekcja', null, [el('h2', '', 'Składniki (jedna porcja)'), siatka]);
}

/**
 * @param {Pozycja} p
 * @param {Readonly<Record<string, boolean>>} runy
 */
function sekcjaModyfikatorow(p, runy) {
  const sekcja = el('div', 'sekcja', null, [el('h2', '', 'Modyfikatory')]);
  const siatka = el('div', 'mods');
  sekcja.append(siatka);
  if (p.t === 'mlyn') {
    for (const nazwa of MLYN_NIE) {
      const box = el('input');
      box.type = 'checkbox';
      box.disabled = true;
      siatka.append(el('label', 'mod nieaktywny', null, [box, el('span', '', nazwa), el('span', 'efekt', 'nie działa w młynie')]));
    }
    sekcja.append(notka('Produkcja paszy nie przyjmuje modyfikatorów — czas jest stały.', '8px'));
  } else {
    for (const m of modyfikatoryDla(p)) {
      const wl = Object.hasOwn(wybor.mods, m.id) && wybor.mods[m.id] === true;
      const box = el('input');
      box.type = 'checkbox';
      box.setAttribute('data-mod', m.id);
      box.checked = wl;
      siatka.append(el('label', wl ? 'mod wl' : 'mod', null, [box, el('span', '', m.n), el('span', 'efekt', m.opis)]));
    }
  }

  const ile = poleLiczbowe({ wartosc: wybor.pola, min: 1, max: 999 });
  ile.classList.add('mono');
  ile.id = 'ilePol';
  const rzad = el('div', 'polazestaw', null, [el('label', '', 'Ilość pól / sztuk: ', [ile])]);
  rzad.style.marginTop = '12px';
  sekcja.append(rzad);

  const aktywne = aktywneRuny(p, runy);
  sekcja.append(notka(aktywne.length > 0
    ? 'Aktywne runy profilu: ' + aktywne.map((r) => r.n).join(', ') + '. Zmienisz je w „Ustawieniach”.'
    : 'Brak run wpływających na tę pozycję. Ustawisz je w „Ustawieniach”.', '10px'));
  return sekcja;
}

/**
 * The three actions. One the due time rules out stays in its place and reachable by
 * Tab, marked unavailable and pointing at the reason written under the row.
 * @param {{alarm: boolean, kalendarz: boolean, powod: string|null}} blokady
 * @returns {Node[]}
 */
function przyciski(blokady) {
  /** @param {string} id @param {string} klasa @param {string} tekst @param {boolean} [zablokowany] */
  const b = (id, klasa, tekst, zablokowany = false) => {
    const x = el('button', klasa, tekst);
    x.type = 'button';
    x.id = id;
    if (zablokowany) {
      x.setAttribute('aria-disabled', 'true');
      x.setAttribute('aria-describedby', 'powodBlokady');
    }
    return x;
  };
  const rzad = el('div', 'przyciski', null, [
    b('ustawAlarm', 'btn glowny', 'Ustaw alarm', blokady.alarm),
    b('pobierzIcs', 'btn', 'Dodaj do kalendarza', blokady.kalendarz),
    b('zerujMods', 'btn', 'Wyczyść modyfikatory'),
  ]);
  if (!blokady.powod) return [rzad];
  const powod = el('p', 'ostrzezenie', blokady.powod);
  powod.id = 'powodBlokady';
  return [rzad, powod];
}

/** Draws the card for the chosen item, or the prompt when nothing is chosen. */
export function rysujKarte() {
  const karta = document.getElementById('karta');
  if (!karta) return;
  try {
    rysujKarteW(karta);
  } catch (blad) {
    // One record the card cannot show leaves it saying so, never half drawn or stale.
    zglosBlad(blad);
    karta.replaceChildren(el('h1', 'tytul', 'Tej pozycji nie da się pokazać'),
      el('p', 'metryczka', 'Jej dane są nietypowe. Wybierz inną pozycję z katalogu.'));
  }
}

/** @param {HTMLElement} karta */
function rysujKarteW(karta) {
  odlozone = false;
  pilnujWcisniecia();
  const p = wybor.wybrana;
  if (!p) {
    karta.replaceChildren(
      el('h1', 'tytul', 'Wybierz pozycję z katalogu'),
      el('p', 'metryczka', 'Po lewej masz ' + String(DANE.pozycje.length) +
        ' pozycji: uprawy, drzewa, zagrody, fabryki i pasze. Kliknij dowolną, żeby zobaczyć czas dojrzewania, punkty doświadczenia i zysk — a potem ustawić alarm.'),
    );
    return;
  }

  const runy = runyProfilu();
  const pp = /** @type {Pozycja} */ (pozycjaZWariantem(p, wybor.wariant, wybor.poleR));
  const w = policz(pp, wybor.mods, wybor.pola, runy);

  /** @type {Node[]} */
  const czesci = [];
  if (typeof p.id === 'string') {
    const img = el('img', 'karta-ikona');
    img.alt = '';
    img.addEventListener('error', NA_BLAD);
    img.src = urlIkony(p);
    czesci.push(img);
  }
  czesci.push(el('h1', 'tytul', p.n), el('p', 'metryczka', metryczkaKarty(p)));

  for (const o of ostrzezeniaKarty(p)) {
    const akapit = el('p', 'ostrzezenie', o.tekst);
    if (o.bursztyn) {
      akapit.style.background = 'rgba(233,161,59,.12)';
      akapit.style.borderColor = 'rgba(233,161,59,.45)';
      akapit.style.color = '#f0c383';
    }
    czesci.push(akapit);
  }

  if (p.xl) {
    czesci.push(rzadWyboru('Wielkość:', 'data-wariant',
      wariantyPozycji(p).map((k) => [k, NAZWY_WARIANTU[k] ?? k]), wybor.wariant));
  }
  if (p.t === 'uprawy') {
    czesci.push(rzadWyboru('Pole:', 'data-rozmiarpola',
      [['1x1', '1×1'], ['2x1', '2×1'], ['2x2', '2×2']], wybor.poleR));
  }

  czesci.push(blokCzasu(p, w));

  // Feeds are never sold, so the income tile belongs to the other categories only.
  const dochod = p.t !== 'mlyn' && pp.cena > 0 ? dochody(pp, w, runy) : null;
  czesci.push(siatkaKafli(kafelkiKarty(p, w, { pola: wybor.pola, teraz: teraz(), dochod })));

  if (p.t === 'mlyn' && Array.isArray(p.sklad) && p.sklad.length > 0) czesci.push(sekcjaSkladnikow(p));
  czesci.push(sekcjaModyfikatorow(p, runy), ...przyciski(blokadyTerminu(teraz(), w.czas)));

  const fokus = opisFokusu(karta);
  karta.replaceChildren(...czesci);
  pilnujEtykiety(karta.querySelector('.tor'));
  if (fokus) /** @type {HTMLElement|null} */ (karta.querySelector(fokus))?.focus();
}

/** @type {ResizeObserver|null} */
let obserwatorToru = null;

/**
 * The bar's caption belongs on its hatched end; where that end is too short for it
 * (a large saving, a narrow window) it goes under the bar, never over the green.
 * @param {Element} tor
 */
function ulozEtykiete(tor) {
  const etykieta = /** @type {HTMLElement|null} */ (tor.querySelector('.etykieta'));
  const skrocony = /** @type {HTMLElement|null} */ (tor.querySelector('.skrocony'));
  if (!etykieta || !skrocony) return;
  const wolne = tor.clientWidth * (1 - (parseFloat(skrocony.style.width) || 0) / 100);
  // the caption's own 13px from the end, and a little air before the green
  const pod = etykieta.textContent !== '' && etykieta.offsetWidth + 13 + 8 > wolne;
  tor.classList.toggle('etykieta-pod', pod);
}

/** Places the caption now and again whenever the bar changes width. @param {Element|null} tor */
function pilnujEtykiety(tor) {
  obserwatorToru?.disconnect();
  if (!tor) return;
  ulozEtykiete(tor);
  if (typeof ResizeObserver === 'undefined') return;
  obserwatorToru ??= new ResizeObserver((wpisy) => {
    for (const w of wpisy) ulozEtykiete(w.target);
  });
  obserwatorToru.observe(tor);
}

/**
 * A selector for the card's focused button or checkbox, so that a keyboard user keeps
 * their place when the card is rebuilt under them. The count field is left out: its
 * change fires as focus leaves it, and pulling focus back would trap the Tab key.
 * @param {HTMLElement} karta
 * @returns {string|null}
 */
function opisFokusu(karta) {
  const a = document.activeElement;
  if (!a || !karta.contains(a)) return null;
  for (const atr of ['data-wariant', 'data-rozmiarpola', 'data-mod']) {
    const v = a.getAttribute(atr);
    if (v !== null) return '[' + atr + '="' + CSS.escape(v) + '"]';
  }
  if (a.id === 'zerujMods' || a.id === 'ustawAlarm' || a.id === 'pobierzIcs') return '#' + a.id;
  return null;
}

/**
 * The ticker's once-a-second refresh: a fresh calculation for the ready-time tile's
 * value, and nothing else, so a count being typed or a focused control is left alone.
 */
export function odswiezTerminZbioru() {
  if (!wybor.wybrana) return;
  const wart = document.querySelector('#karta .kafelki > .kafel[data-termin]:last-child > .wart');
  if (!wart) return;
  const pp = pozycjaZWariantem(wybor.wybrana, wybor.wariant, wybor.poleR);
  if (!pp) return;
  const tekst = terminZbioru(teraz(), policz(pp, wybor.mods, wybor.pola).czas);
  if (wart.textContent !== tekst) wart.textContent = tekst;
}

/** Click on a size-variant button. @param {Element} el */
export function kliknijWariant(el) {
  wybor.wariant = el.getAttribute('data-wariant') ?? '0';
  rysujKarte();
}

/** Click on a field-size button. @param {Element} el */
export function kliknijRozmiarPola(el) {
  wybor.poleR = el.getAttribute('data-rozmiarpola') ?? '2x2';
  rysujKarte();
}

/** Change of a modifier checkbox. @param {HTMLInputElement} el */
export function zmienModyfikator(el) {
  const id = el.getAttribute('data-mod');
  if (id === null) return;
  wybor.mods = { ...wybor.mods, [id]: el.checked };
  rysujKarte();
}

// A count typed into the field is committed when the field loses focus, and a mouse
// press elsewhere takes the focus at its very start. Redrawing right then would replace
// the box or button under the pointer between press and release, and the browser would
// drop the click: "type 3, click Woda" would need two clicks. So while a press is in
// progress the state is updated at once and the drawing waits until the press ends and
// its click has been handled.
let wcisniety = false;
let odlozone = false;
let pilnowane = false;
// The count field also commits on keys that leave the focus in it (arrows stepping the
// value, Enter); the rebuilt card must then give the focus back to the new field, or
// the next arrow press would go nowhere. Tab commits too, but moves on.
let klawiszWPolu = false;

function pilnujWcisniecia() {
  if (pilnowane) return;
  pilnowane = true;
  const koniec = () => {
    wcisniety = false;
    if (odlozone) setTimeout(rysujOdlozone, 0);
  };
  document.addEventListener('pointerdown', () => { wcisniety = true; klawiszWPolu = false; }, true);
  document.addEventListener('pointerup', koniec, true);
  document.addEventListener('pointercancel', koniec, true);
  document.addEventListener('keydown', (e) => {
    wcisniety = false;
    const cel = /** @type {Element|null} */ (e.target);
    klawiszWPolu = cel !== null && cel.id === 'ilePol' && e.key !== 'Tab';
  }, true);
  document.addEventListener('keyup', () => { klawiszWPolu = false; }, true);
  window.addEventListener('blur', koniec);
}

function rysujOdlozone() {
  if (!odlozone) return;
  const ile = document.getElementById('ilePol');
  const wTymPolu = ile !== null && document.activeElement === ile;
  rysujKarte();
  // The field's own stepper keeps the focus in it; give it back to the new field.
  if (wTymPolu) document.getElementById('ilePol')?.focus();
}

/** Change of the count input. @param {HTMLInputElement} el */
export function zmienIlePol(el) {
  const pola = odczytajIlePol(el.value);
  // Text that is not a number stays in the field, marked, and changes nothing.
  if (pola === null) {
    sprawdzPole(el);
    return;
  }
  wybor.pola = pola;
  if (wcisniety) {
    odlozone = true;
    return;
  }
  const zostan = klawiszWPolu && document.activeElement === el;
  rysujKarte();
  if (zostan) document.getElementById('ilePol')?.focus();
}

/** "Wyczyść modyfikatory": only the modifiers; variant, field size and count stay. */
export function wyczyscModyfikatory() {
  wybor.mods = {};
  rysujKarte();
}

/**
 * The card may show one of the player's own plants, as a copy made when it was chosen.
 * After the plants changed (edited here or in another tab, deleted, a restore) the copy
 * is made again from the same plant as the record now has it: at the same place while
 * the number of plants is the same, else wherever the unchanged plant now stands; a
 * deleted plant leaves the card.
 * @param {{eventowe: import('../typy.js').RoslinaEventowa[]}} przed the values held before
 * @returns {boolean} whether the card now shows something else
 */
export function odswiezWybrana(przed) {
  const w = wybor.wybrana;
  if (!w || typeof w.wlasna !== 'number') return false;
  const eventowe = ustawienia.eventowe;
  const byla = przed.eventowe[w.wlasna];
  const i = eventowe.length === przed.eventowe.length ? w.wlasna : eventowe.findIndex((r) => rowne(r, byla));
  wybor.wybrana = i >= 0 && eventowe[i] ? pozycjaEventowa(eventowe[i], i) : null;
  return !wybor.wybrana || !rowne(wybor.wybrana, w);
}

/**
 * After a switch of catalogs the card keeps its item: the same record of the new
 * catalog when it has one, else the copy it shows (the player's own plants are not in
 * any catalog anyway).
 */
export function wybranaZKatalogu() {
  const w = wybor.wybrana;
  if (!w || typeof w.wlasna === 'number') return;
  const nowa = DANE.pozycje.find((p) => p.n === w.n && p.t === w.t && p.f === w.f);
  if (!nowa) return;
  wybor.wybrana = nowa;
  if (wybor.wariant !== '0' && !nowa.xl?.[wybor.wariant]) wybor.wariant = '0';
}
