// Exports: podepnijPlaner(), planListy(filtr), modyZPlanera(p), tykajPlaner(),
// odswiezPlaner(), podsumowaniePlanera() — the planner's control in the filter area and
// what the list takes from it.
//
// The ranking itself is page/planer/model.js; this module reads the control into `stan`,
// keeps the planner's modifiers in the active profile, and hands the list its order and
// row figures. The ranking of the whole catalog is kept until something it depends on
// changes or the minute turns; each keystroke in the search field only filters it.

import { stan, ustawienia, teraz } from '../stan.js';
import { DANE, GRUPY } from '../catalog/dane.js';
import { wszystkiePozycje } from '../catalog/zapytanie.js';
import { MOD, runyProfilu, modyfikatoryDla } from '../calc/index.js';
import { fmtGodzina } from '../format.js';
import { zaplanuj, czytajGodzine, czytajCzasGry, najblizszyPowrot, modyKategorii } from '../planer/model.js';
import { fmtZegar, fmtCzasGry, liniaPlanera, figuryWiersza, tekstPustegoPlanu } from '../planer/opis.js';
import { zapisz, aktywny } from '../store/magazyn.js';
import { rysujListe } from './lista.js';
import { el } from './dom.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('../planer/model.js').WpisPlanera} WpisPlanera */
/** @typedef {import('../planer/opis.js').OpisPlanu} OpisPlanu */

/** @typedef {import('./lista.js').PlanListy} PlanListy */

const PODPOWIEDZ_GODZINY = 'Wpisz godzinę, np. 7:30, 07.30 albo 730';
const PODPOWIEDZ_CZASU = 'Wpisz czas gry, np. 2:00, 1.30 albo 0:45';

/** @param {string} id */
const pole = (id) => /** @type {HTMLInputElement|null} */ (document.getElementById(id));

/** The active profile's planner modifiers. */
function modyProfilu() {
  return aktywny()?.planer ?? {};
}

/** The window the planner ranks for, at `t`. @param {number} t */
function opisPlanu(t) {
  const s = stan.planer;
  const { koniec, jutro } = najblizszyPowrot(t, s.powrot);
  /** @type {OpisPlanu} */
  const opis = { tryb: s.tryb, cel: s.cel, powrot: koniec, jutro, minutyGry: s.gra };
  const okno = s.tryb === 'gra' ? s.gra * 60000 : koniec - t;
  return { opis, okno };
}

/**
 * The last ranking of every record and what it was made from.
 * @type {null | {pozycje: Pozycja[], klucz: string, minuta: number, wpisy: WpisPlanera[],
 *   rekordy: Pozycja[], wg: Map<Pozycja, WpisPlanera>, opis: OpisPlanu}}
 */
let ranking = null;

function aktualnyRanking() {
  const t = teraz();
  const minuta = Math.floor(t / 60000);
  const runy = runyProfilu();
  const mody = modyProfilu();
  const s = stan.planer;
  const klucz = JSON.stringify([ustawienia.eventowe, runy, mody, s.tryb, s.powrot, s.gra, s.cel]);
  if (ranking && ranking.pozycje === DANE.pozycje && ranking.klucz === klucz && ranking.minuta === minuta) return ranking;
  const { opis, okno } = opisPlanu(t);
  const wpisy = zaplanuj(wszystkiePozycje(), runy, mody, t, okno, s.tryb, s.cel);
  ranking = {
    pozycje: DANE.pozycje, klucz, minuta, wpisy, opis,
    rekordy: wpisy.map((e) => e.p),
    wg: new Map(wpisy.map((e) => [e.p, e])),
  };
  return ranking;
}

/**
 * The list's records in the planner's order, filtered as the list filters, or null while
 * the planner is off.
 * @param {(pozycje: Pozycja[]) => Pozycja[]} filtr the list's filters; they keep the order
 * @returns {PlanListy|null}
 */
export function planListy(filtr) {
  if (!stan.planer.wl) return null;
  const r = aktualnyRanking();
  const pozycje = filtr(r.rekordy);
  return {
    pozycje,
    linia: liniaPlanera(r.opis, pozycje.length),
    pusto: tekstPustegoPlanu(r.opis),
    figury: (p) => {
      const e = r.wg.get(p);
      return e ? figuryWiersza(e, r.opis, fmtGodzina) : null;
    },
  };
}

/**
 * The card's modifiers for an item chosen from the list: the planner's, those the card
 * offers for it, while the planner is on; none otherwise, as always.
 * @param {Pozycja} p
 * @returns {Record<string, boolean>}
 */
export function modyZPlanera(p) {
  if (!stan.planer.wl) return {};
  const wszystkie = modyKategorii(modyProfilu(), p.t);
  /** @type {Record<string, boolean>} */
  const mody = {};
  for (const m of modyfikatoryDla(p)) if (wszystkie[m.id]) mody[m.id] = true;
  return mody;
}

let ostatniaMinuta = -1;

/** Once a second: the list is ranked anew when the minute has turned, not on every tick. */
export function tykajPlaner() {
  if (!stan.planer.wl) return;
  const minuta = Math.floor(teraz() / 60000);
  if (minuta === ostatniaMinuta) return;
  ostatniaMinuta = minuta;
  if (ranking && ranking.minuta !== minuta) rysujListe();
}

/** What the folded filters' button says of the planner, or null while it is off. */
export function podsumowaniePlanera() {
  const s = stan.planer;
  if (!s.wl) return null;
  if (s.tryb === 'gra') return 'planer: ' + fmtCzasGry(s.gra) + ' gry';
  return 'planer: do ' + fmtZegar(najblizszyPowrot(teraz(), s.powrot).koniec);
}

// ---------------------------------------------------------------- the control

/**
 * Marks a time field by what it holds and gives the time it reads, or null.
 * @param {HTMLInputElement} p
 * @param {(t: string) => number|null} czytaj
 * @param {string} podpowiedz
 */
function sprawdzCzas(p, czytaj, podpowiedz) {
  const x = czytaj(p.value);
  if (x === null) {
    p.setAttribute('aria-invalid', 'true');
    p.title = podpowiedz;
  } else {
    p.removeAttribute('aria-invalid');
    p.removeAttribute('title');
  }
  return x;
}

/** @param {import('../planer/model.js').TrybPlanera} tryb */
function ustawTryb(tryb) {
  stan.planer.tryb = tryb;
  for (const r of document.querySelectorAll('input[name="planerTryb"]')) {
    const radio = /** @type {HTMLInputElement} */ (r);
    radio.checked = radio.value === tryb;
  }
}

/**
 * Checkboxes of every category's modifiers, grouped by category; which of them show
 * follows the filters (see odswiezPlaner).
 */
function zbudujMody() {
  const miejsce = document.getElementById('planerMody');
  if (!miejsce) return;
  const grupy = [];
  for (const [t, etykieta] of GRUPY) {
    const lista = Object.hasOwn(MOD, t) ? MOD[t] : [];
    if (!lista.length) continue;
    const zestaw = el('fieldset', 'planer-kategoria');
    zestaw.dataset.pgrupa = t;
    zestaw.append(el('legend', '', etykieta));
    for (const m of lista) {
      const box = el('input');
      box.type = 'checkbox';
      box.dataset.pmod = m.id;
      box.dataset.pgrupa = t;
      const etyk = el('label', 'planer-mod');
      etyk.append(box, ' ' + m.n);
      etyk.title = m.opis;
      zestaw.append(etyk);
    }
    grupy.push(zestaw);
  }
  miejsce.replaceChildren(...grupy);
}

/**
 * The modifier boxes as the active profile holds them, showing only the categories the
 * category filter lets through and the modifiers the card offers on the chosen area.
 * Called at every drawing of the list: a profile switched, edited or read anew from
 * another tab reaches the boxes with it.
 */
export function odswiezPlaner() {
  const miejsce = document.getElementById('planerMody');
  if (!miejsce) return;
  const mody = modyProfilu();
  let zaznaczone = 0;
  for (const z of miejsce.querySelectorAll('fieldset[data-pgrupa]')) {
    const t = /** @type {HTMLElement} */ (z).dataset.pgrupa ?? '';
    const ukryj = stan.grupa !== 'wszystko' && stan.grupa !== t;
    if (/** @type {HTMLElement} */ (z).hidden !== ukryj) /** @type {HTMLElement} */ (z).hidden = ukryj;
    const oferowane = new Set(modyfikatoryDla({ t, f: stan.teren === 'wszystko' ? '' : stan.teren })
      .map((m) => m.id));
    const wKategorii = modyKategorii(mody, t);
    for (const b of z.querySelectorAll('input[data-pmod]')) {
      const box = /** @type {HTMLInputElement} */ (b);
      const id = box.dataset.pmod ?? '';
      const wl = wKategorii[id] === true;
      if (box.checked !== wl) box.checked = wl;
      const label = /** @type {HTMLElement} */ (box.parentElement);
      // With every area shown, an area-bound modifier counts on the areas it names.
      const jest = stan.teren === 'wszystko' || oferowane.has(id);
      if (label.hidden === jest) label.hidden = !jest;
      if (wl && !ukryj && jest) zaznaczone++;
    }
  }
  const licznik = document.getElementById('planerModyIle');
  const tekst = zaznaczone ? ` (${zaznaczone})` : '';
  if (licznik && licznik.textContent !== tekst) licznik.textContent = tekst;
}

/** @param {HTMLInputElement} box */
function zmienMod(box) {
  const t = box.dataset.pgrupa ?? '';
  const id = box.dataset.pmod ?? '';
  const prof = aktywny();
  if (!prof || !t || !id) return;
  const planer = { ...(prof.planer ?? {}) };
  const lista = (planer[t] ?? []).filter((x) => x !== id);
  if (box.checked) lista.push(id);
  if (lista.length) planer[t] = lista;
  else delete planer[t];
  // Nothing ticked is stored as no member at all, as a record from before the planner.
  if (Object.keys(planer).length) prof.planer = planer;
  else delete prof.planer;
  zapisz();
  rysujListe();
}

/** @param {Event} e */
function wpisano(e) {
  const cel = /** @type {HTMLInputElement} */ (e.target);
  if (cel.id === 'planerPowrot') {
    const x = sprawdzCzas(cel, czytajGodzine, PODPOWIEDZ_GODZINY);
    ustawTryb('powrot');
    if (x !== null) stan.planer.powrot = x;
    rysujListe();
  } else if (cel.id === 'planerGra') {
    const x = sprawdzCzas(cel, czytajCzasGry, PODPOWIEDZ_CZASU);
    ustawTryb('gra');
    if (x !== null) stan.planer.gra = x;
    rysujListe();
  }
}

/** @param {Event} e */
function zmieniono(e) {
  const cel = /** @type {HTMLInputElement} */ (e.target);
  if (cel.id === 'planerWl') {
    stan.planer.wl = cel.checked;
    const opcje = document.getElementById('planerOpcje');
    if (opcje) opcje.hidden = !cel.checked;
    rysujListe();
    // The filters may scroll on their own above the list: what was just opened is shown.
    if (opcje && cel.checked) opcje.scrollIntoView({ block: 'nearest' });
  } else if (cel.name === 'planerTryb') {
    ustawTryb(cel.value === 'gra' ? 'gra' : 'powrot');
    rysujListe();
  } else if (cel.name === 'planerCel') {
    stan.planer.cel = cel.value === 'przychod' ? 'przychod' : 'pd';
    rysujListe();
  } else if (cel.dataset.pmod !== undefined) {
    zmienMod(cel);
  } else if (cel.id === 'planerPowrot' && !cel.hasAttribute('aria-invalid')) {
    // A committed time is written the one way the list line writes it.
    cel.value = fmtZegar(najblizszyPowrot(teraz(), stan.planer.powrot).koniec);
  } else if (cel.id === 'planerGra' && !cel.hasAttribute('aria-invalid')) {
    cel.value = fmtCzasGry(stan.planer.gra);
  }
}

/** Fills the modifier boxes and attaches the control's handlers. */
export function podepnijPlaner() {
  const planer = document.getElementById('planer');
  if (!planer) return;
  zbudujMody();
  const wl = pole('planerWl');
  if (wl) wl.checked = stan.planer.wl;
  const opcje = document.getElementById('planerOpcje');
  if (opcje) opcje.hidden = !stan.planer.wl;
  const powrot = pole('planerPowrot');
  if (powrot) powrot.value = fmtCzasGry(stan.planer.powrot).padStart(5, '0');
  const gra = pole('planerGra');
  if (gra) gra.value = fmtCzasGry(stan.planer.gra);
  ustawTryb(stan.planer.tryb);
  planer.addEventListener('input', wpisano);
  planer.addEventListener('change', zmieniono);
  odswiezPlaner();
}
