// The alarm list and its once-a-second ticker. Every drawing writes the list from
// the store's alarms alone; it is also what keeps that list sorted, so the indexes on
// the delete buttons always match it.
import { teraz } from '../zegar.js';
import { ustawienia } from '../store/wartosci.js';
import { fmtCzas, fmtGodzina, czyCzasZegara } from '../formatowanie.js';
import { bezpiecznie } from '../bezpiecznie.js';
import { policz, pozycjaZWariantem, runyProfilu, NAZWY_WARIANTU } from '../calc/index.js';
import { zmien, dociagnij } from '../store/magazyn.js';
import { odpalAlarm } from './sygnal.js';
import { nazwaAlarmu, sortujAlarmy, stanAlarmu } from './terminy.js';
import { zrobOdpalacz } from './zamek.js';
import { el } from '../dom.js';

/** @typedef {import('../typy.js').Alarm} Alarm */

const PUSTO = 'Nie masz jeszcze żadnych odliczań. Wybierz pozycję i kliknij „Ustaw alarm”.';

/**
 * What each drawn row stands for and the parts of it that change.
 * @type {WeakMap<Element, {alarm: Alarm, kiedy: HTMLElement, licznik: HTMLElement, skasuj: HTMLElement}>}
 */
const czesciWiersza = new WeakMap();

/**
 * @param {Alarm} a
 * @param {number} i
 * @param {number} now
 */
function wiersz(a, i, now) {
  const w = el('div', 'alarm');
  const opis = el('div');
  opis.append(el('b', undefined, a.nazwa));
  const kiedy = el('div', 'dop');
  kiedy.style.fontSize = '12px';
  kiedy.style.color = 'var(--wapno-cichy)';
  opis.append(kiedy);
  const licznik = el('span', 'odlicz mono');
  const skasuj = el('button', 'skasuj', '×');
  skasuj.title = 'Usuń alarm';
  // The "×" alone tells a screen reader nothing; the name says which alarm goes.
  skasuj.setAttribute('aria-label', `Usuń alarm: ${a.nazwa}`);
  skasuj.setAttribute('data-alarm', String(i));
  w.append(opis, licznik, skasuj);
  czesciWiersza.set(w, { alarm: a, kiedy, licznik, skasuj });
  // A value that cannot be drawn costs its own row's times only: the row keeps its
  // name and its delete button, and the other rows are drawn as usual.
  bezpiecznie(() => odswiezWiersz(w, i, now));
  return w;
}

/**
 * Writes the changing parts of a row: readiness, due-time line, countdown, index.
 * @param {Element} w
 * @param {number} i
 * @param {number} now
 */
function odswiezWiersz(w, i, now) {
  const c = czesciWiersza.get(w);
  if (!c) return;
  c.skasuj.setAttribute('data-alarm', String(i));
  const { zostalo, gotowy } = stanAlarmu(c.alarm, now);
  const ustaw = (/** @type {HTMLElement} */ e, /** @type {string} */ t) => {
    if (e.textContent !== t) e.textContent = t;
  };
  w.className = gotowy ? 'alarm gotowy' : 'alarm';
  ustaw(c.kiedy, gotowy ? 'gotowe do zbioru' : 'zbiór o ' + fmtGodzina(c.alarm.koniec));
  ustaw(c.licznik, gotowy ? 'ZBIERAJ' : fmtCzas(zostalo));
}

/** @param {number} now */
function rysuj(now) {
  const kontener = document.getElementById('alarmy');
  if (!kontener) return;
  const alarmy = ustawienia.alarmy;
  if (!alarmy.length) {
    const p = el('p', 'pusto', PUSTO);
    p.style.padding = '0';
    kontener.replaceChildren(p);
    return;
  }
  sortujAlarmy(alarmy);
  // When the same alarms stand in the same order, the rows are written over rather than
  // replaced: the list is drawn every second, and a new button under a pressed mouse
  // would swallow that click, and a keyboard user would lose the focus on it.
  const wiersze = kontener.children;
  const teSame =
    wiersze.length === alarmy.length &&
    alarmy.every((a, i) => czesciWiersza.get(wiersze[i])?.alarm === a);
  if (teSame) alarmy.forEach((_, i) => bezpiecznie(() => odswiezWiersz(wiersze[i], i, now)));
  else kontener.replaceChildren(...alarmy.map((a, i) => wiersz(a, i, now)));
}

/** Draws the whole list (and sorts the alarms by due time). */
export function rysujAlarmy() {
  rysuj(teraz());
}

/**
 * Fires what fell due, once across every tab of the page (how: zamek.js). The marks are
 * stored at once, in one write, so that a restart does not fire the same alarms again;
 * where they cannot be stored, the next start fires them, as it would have anyway.
 */
const odpalNalezne = zrobOdpalacz({
  zamki: typeof navigator !== 'undefined' ? navigator.locks : null,
  alarmy: () => ustawienia.alarmy,
  teraz,
  dociagnij,
  // The fired marks are set on the alarms themselves.
  zapisz: () => zmien(['alarmy']),
  odpal: (a) => bezpiecznie(() => odpalAlarm(a)),
});

/**
 * Every second, and whenever the window is shown or focused again: fires what fell
 * due by the wall clock (earliest first) and advances the countdowns. Each of these,
 * and each alarm's signal, runs on its own, so an error in one leaves the others
 * working and the next tick comes as always. A tick that fires nothing writes nothing.
 */
export function tykaj() {
  const now = teraz();
  if (ustawienia.alarmy.length) {
    if (!wstrzymane) bezpiecznie(() => odpalNalezne(now));
    bezpiecznie(() => rysuj(now));
  }
}

/**
 * Firing waits while the page learns what the desktop program fired for it: the number
 * of waits not yet settled. Holds may overlap (the start holds until the hand-over has
 * begun, which holds in its turn), and only the last one to settle lets alarms fire.
 */
let wstrzymane = 0;

/**
 * No alarm fires until `czekanie` settles (or after `najdluzej` ms at most) and every
 * other such wait has settled too: an alarm the desktop program rang while its window
 * was closed must not ring again here.
 * @param {Promise<unknown>} czekanie
 * @param {number} [najdluzej]
 */
export function wstrzymajOdpalanie(czekanie, najdluzej = 3000) {
  wstrzymane++;
  const limit = new Promise((gotowe) => setTimeout(gotowe, najdluzej));
  Promise.race([czekanie, limit]).catch(() => {}).finally(() => {
    wstrzymane--;
    if (!wstrzymane) tykaj();
  });
}

/** Asks once for notifications, without waiting for the answer. */
function poprosOPowiadomienia() {
  try {
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') return;
    const odp = Notification.requestPermission();
    if (odp && typeof odp.catch === 'function') odp.catch(() => {});
  } catch {
    // no notification facility: the alarm still counts down
  }
}

/**
 * "Ustaw alarm" on the card: a countdown to the harvest under the card's current choices.
 * @param {import('../typy.js').WyborKarty} k
 * @returns {boolean} false when the due time is one no clock can show: it would never
 *   fire nor draw, and nothing is added (the card says why)
 */
export function dodajAlarm(k) {
  const p = pozycjaZWariantem(k.wybrana, k.wariant, k.poleR);
  if (!k.wybrana || !p) return true;
  const { czas } = policz(p, k.mods, k.pola, runyProfilu());
  // Whole ms: the desktop program takes only those, and a fraction from the runes'
  // percentages would keep the alarm from it.
  const koniec = Math.round(teraz() + czas * 1000);
  if (!czyCzasZegara(koniec)) return false;
  const nazwa = nazwaAlarmu(k.wybrana, k.wariant, k.poleR, NAZWY_WARIANTU);
  poprosOPowiadomienia();
  zmien(['alarmy'], (w) => { w.alarmy.push({ nazwa, koniec }); });
  return true;
}

/**
 * The delete button of row `i` (as last drawn).
 * @param {number|string} i
 */
export function usunAlarm(i) {
  const n = Number(i);
  if (!Number.isInteger(n) || n < 0 || n >= ustawienia.alarmy.length) return;
  const kontener = document.getElementById('alarmy');
  const wLiscie = !!kontener && kontener.contains(document.activeElement);
  zmien(['alarmy'], (w) => { w.alarmy.splice(n, 1); });
  if (wLiscie && kontener && !kontener.contains(document.activeElement)) skupPoUsunieciu(kontener, n);
}

/**
 * The pressed delete button is gone; a keyboard user goes on from the alarm that took
 * its place, else the one before it, else the list's heading, rather than being thrown
 * back to the top of the page.
 * @param {HTMLElement} kontener
 * @param {number} n index of the deleted alarm
 */
function skupPoUsunieciu(kontener, n) {
  const przycisk = /** @type {HTMLElement|null} */ (
    kontener.querySelector(`[data-alarm="${n}"]`) ?? kontener.querySelector(`[data-alarm="${n - 1}"]`));
  if (przycisk) {
    przycisk.focus();
    return;
  }
  const naglowek = /** @type {HTMLElement|null} */ (kontener.parentElement?.querySelector('h2') ?? null);
  if (!naglowek) return;
  if (!naglowek.hasAttribute('tabindex')) naglowek.tabIndex = -1;
  naglowek.focus();
}
