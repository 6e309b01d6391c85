// The planner's control in the filter area and what the list takes from it.
//
// The ranking itself is page/planer/model.js; this module owns the control's state
// (`ustawieniaPlanera`), keeps the planner's modifiers in the active profile, and hands
// the list its order and row figures. The ranking of the whole catalog is kept until something it depends on
// changes or the moment it says it no longer holds (a row's promised ready time would be
// missed by a harvest planted then); a timer redraws the list at that very moment. Each
// keystroke in the search field only filters it.

import { teraz } from '../zegar.js';
import { ustawienia } from '../store/wartosci.js';
import { DANE, GRUPY, TERENY, NAZWY_TERENU } from '../catalog/dane.js';
import { wszystkiePozycje } from '../catalog/zapytanie.js';
import { MOD, runyProfilu, modyfikatoryDla } from '../calc/index.js';
import { fmtGodzina } from '../formatowanie.js';
import { zaplanuj, czytajGodzine, czytajCzasGry, najblizszyPowrot, modyKategorii } from '../planer/model.js';
import {
  fmtZegar, fmtCzasGry, liniaPlanera, figuryWiersza, tekstPustegoPlanu, naglowekFarmy, skrotPlanera,
} from '../planer/opis.js';
import { zmien, aktywny } from '../store/magazyn.js';
import { el } from '../dom.js';

/** @typedef {import('../typy.js').Pozycja} Pozycja */
/** @typedef {import('../planer/model.js').WpisPlanera} WpisPlanera */
/** @typedef {import('../planer/opis.js').OpisPlanu} OpisPlanu */

/** @typedef {import('./lista.js').PlanListy} PlanListy */

/**
 * The planner: off at every start. Times are the last good ones typed: the return as
 * minutes after midnight, the time left to play in minutes.
 * @type {{wl: boolean, tryb: import('../planer/model.js').TrybPlanera, powrot: number, gra: number, cel: import('../planer/model.js').CelPlanera}}
 */
const ustawieniaPlanera = { wl: false, tryb: 'powrot', powrot: 7 * 60 + 30, gra: 120, cel: 'pd' };

/** What the list shows has changed: handed in by main.js, which redraws it. */
let poZmianie = () => {};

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
  const s = ustawieniaPlanera;
  const { koniec, jutro, przesuniety } = najblizszyPowrot(t, s.powrot);
  /** @type {OpisPlanu} */
  const opis = { tryb: s.tryb, cel: s.cel, powrot: koniec, jutro, przesuniety, wpisana: s.powrot, minutyGry: s.gra };
  const okno = s.tryb === 'gra' ? s.gra * 60000 : koniec - t;
  return { opis, okno };
}

/**
 * The last ranking of every record, what it was made from and until when it holds.
 * @type {null | {pozycje: Pozycja[], klucz: string, od: number, wazneDo: number, wpisy: WpisPlanera[],
 *   rekordy: Pozycja[], wg: Map<Pozycja, WpisPlanera>, opis: OpisPlanu}}
 */
let ranking = null;

/** The timer that redraws the list when the ranking stops holding. @type {ReturnType<typeof setTimeout> | null} */
let budzik = null;

/** Redraws the list at the moment the ranking stops holding (timers never fire early). */
function nastawBudzik() {
  if (budzik !== null) clearTimeout(budzik);
  budzik = null;
  if (!ranking || !Number.isFinite(ranking.wazneDo) || !ustawieniaPlanera.wl) return;
  const za = Math.min(ranking.wazneDo - teraz(), 2 ** 31 - 1);
  budzik = setTimeout(() => {
    budzik = null;
    if (!ustawieniaPlanera.wl || !ranking) return;
    if (teraz() >= ranking.wazneDo) poZmianie();
    else nastawBudzik();
  }, Math.max(0, za));
}

/** The next midnight on the machine's clock after `t`. @param {number} t */
function polnoc(t) {
  const d = new Date(t);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
}

function aktualnyRanking() {
  const t = teraz();
  const runy = runyProfilu();
  const mody = modyProfilu();
  const s = ustawieniaPlanera;
  const klucz = JSON.stringify([ustawienia.eventowe, runy, mody, s.tryb, s.powrot, s.gra, s.cel]);
  // A clock set back makes the return and the waits another day's: ranked anew as well.
  if (ranking && ranking.pozycje === DANE.pozycje && ranking.klucz === klucz && t >= ranking.od && t < ranking.wazneDo) {
    return ranking;
  }
  const { opis, okno } = opisPlanu(t);
  const { wpisy, wazneDo } = zaplanuj(wszystkiePozycje(ustawienia.eventowe), runy, mody, t, okno, s.tryb, s.cel);
  ranking = {
    pozycje: DANE.pozycje, klucz, wpisy, opis, od: t,
    // Away, the return itself ends the window (from then on it is tomorrow's), and
    // midnight makes tomorrow's return today's.
    wazneDo: s.tryb === 'gra' ? wazneDo : Math.min(wazneDo, opis.powrot, polnoc(t)),
    rekordy: wpisy.map((e) => e.p),
    wg: new Map(wpisy.map((e) => [e.p, e])),
  };
  nastawBudzik();
  return ranking;
}

/**
 * Headings of the two farms' rankings among the rows shown, or null when the rows are
 * one farm's (or income, which is one currency).
 * @param {Pozycja[]} pozycje
 * @param {Map<Pozycja, WpisPlanera>} wg
 * @returns {{farmy: string[], naglowek: ((p: Pozycja) => string) | null}}
 */
function naglowkiFarm(pozycje, wg) {
  /** @type {Map<string, Set<string>>} */
  const tereny = new Map();
  for (const p of pozycje) {
    const f = wg.get(p)?.farma ?? '';
    if (!f) continue;
    let z = tereny.get(f);
    if (!z) tereny.set(f, (z = new Set()));
    z.add(p.f);
  }
  const farmy = [...tereny.keys()];
  if (farmy.length < 2) return { farmy, naglowek: null };
  /** @type {Map<string, string>} */
  const teksty = new Map();
  for (const [f, z] of tereny) {
    const nazwy = TERENY.filter(([id]) => z.has(id)).map(([id]) => NAZWY_TERENU[id] ?? id);
    teksty.set(f, naglowekFarmy(f, nazwy));
  }
  return { farmy, naglowek: (p) => teksty.get(wg.get(p)?.farma ?? '') ?? '' };
}

/**
 * The list's records in the planner's order, filtered as the list filters, or null while
 * the planner is off.
 * @param {(pozycje: Pozycja[]) => Pozycja[]} filtr the list's filters; they keep the order
 * @returns {PlanListy|null}
 */
export function planListy(filtr) {
  if (!ustawieniaPlanera.wl) {
    nastawBudzik();
    return null;
  }
  const r = aktualnyRanking();
  const pozycje = filtr(r.rekordy);
  const { farmy, naglowek } = naglowkiFarm(pozycje, r.wg);
  return {
    pozycje,
    linia: liniaPlanera(r.opis, pozycje.length, farmy),
    pusto: tekstPustegoPlanu(r.opis),
    figury: (p) => {
      const e = r.wg.get(p);
      return e ? figuryWiersza(e, r.opis, fmtGodzina) : null;
    },
    naglowek,
  };
}

/**
 * The card's modifiers for an item chosen from the list: the planner's, those the card
 * offers for it, while the planner is on; none otherwise, as always.
 * @param {Pozycja} p
 * @returns {Record<string, boolean>}
 */
export function modyZPlanera(p) {
  if (!ustawieniaPlanera.wl) return {};
  const wszystkie = modyKategorii(modyProfilu(), p.t);
  /** @type {Record<string, boolean>} */
  const mody = {};
  for (const m of modyfikatoryDla(p)) if (wszystkie[m.id]) mody[m.id] = true;
  return mody;
}

/**
 * Once a second: the list is ranked anew if the ranking has stopped holding and its timer
 * has not come yet (a machine waking from sleep runs late timers late).
 */
export function tykajPlaner() {
  if (ustawieniaPlanera.wl && ranking && teraz() >= ranking.wazneDo) poZmianie();
}

/** What the folded filters' button says of the planner first, or null while it is off. */
export function podsumowaniePlanera() {
  if (!ustawieniaPlanera.wl) return null;
  return skrotPlanera(opisPlanu(teraz()).opis);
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
  ustawieniaPlanera.tryb = tryb;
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
 * @param {{grupa: string, teren: string}} filtry the list's
 */
export function odswiezPlaner(filtry) {
  const miejsce = document.getElementById('planerMody');
  if (!miejsce) return;
  const mody = modyProfilu();
  let zaznaczone = 0;
  for (const z of miejsce.querySelectorAll('fieldset[data-pgrupa]')) {
    const t = /** @type {HTMLElement} */ (z).dataset.pgrupa ?? '';
    const ukryj = filtry.grupa !== 'wszystko' && filtry.grupa !== t;
    if (/** @type {HTMLElement} */ (z).hidden !== ukryj) /** @type {HTMLElement} */ (z).hidden = ukryj;
    const oferowane = new Set(modyfikatoryDla({ t, f: filtry.teren === 'wszystko' ? '' : filtry.teren })
      .map((m) => m.id));
    const wKategorii = modyKategorii(mody, t);
    for (const b of z.querySelectorAll('input[data-pmod]')) {
      const box = /** @type {HTMLInputElement} */ (b);
      const id = box.dataset.pmod ?? '';
      const wl = wKategorii[id] === true;
      if (box.checked !== wl) box.checked = wl;
      const label = /** @type {HTMLElement} */ (box.parentElement);
      // With every area shown, an area-bound modifier counts on the areas it names.
      const jest = filtry.teren === 'wszystko' || oferowane.has(id);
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
  if (!aktywny() || !t || !id) return;
  const planer = { ...(aktywny().planer ?? {}) };
  const lista = (planer[t] ?? []).filter((x) => x !== id);
  if (box.checked) lista.push(id);
  if (lista.length) planer[t] = lista;
  else delete planer[t];
  // Nothing ticked is stored as no member at all, as a record from before the planner.
  zmien(['planer'], () => {
    const prof = aktywny();
    if (Object.keys(planer).length) prof.planer = planer;
    else delete prof.planer;
  });
}

/** @param {Event} e */
function wpisano(e) {
  const cel = /** @type {HTMLInputElement} */ (e.target);
  if (cel.id === 'planerPowrot') {
    const x = sprawdzCzas(cel, czytajGodzine, PODPOWIEDZ_GODZINY);
    ustawTryb('powrot');
    if (x !== null) ustawieniaPlanera.powrot = x;
    poZmianie();
  } else if (cel.id === 'planerGra') {
    const x = sprawdzCzas(cel, czytajCzasGry, PODPOWIEDZ_CZASU);
    ustawTryb('gra');
    if (x !== null) ustawieniaPlanera.gra = x;
    poZmianie();
  }
}

/** @param {Event} e */
function zmieniono(e) {
  const cel = /** @type {HTMLInputElement} */ (e.target);
  if (cel.id === 'planerWl') {
    ustawieniaPlanera.wl = cel.checked;
    const opcje = document.getElementById('planerOpcje');
    if (opcje) opcje.hidden = !cel.checked;
    poZmianie();
    // The filters may scroll on their own above the list: what was just opened is shown.
    if (opcje && cel.checked) opcje.scrollIntoView({ block: 'nearest' });
  } else if (cel.name === 'planerTryb') {
    ustawTryb(cel.value === 'gra' ? 'gra' : 'powrot');
    poZmianie();
  } else if (cel.name === 'planerCel') {
    ustawieniaPlanera.cel = cel.value === 'przychod' ? 'przychod' : 'pd';
    poZmianie();
  } else if (cel.dataset.pmod !== undefined) {
    zmienMod(cel);
  } else if (cel.id === 'planerPowrot' && !cel.hasAttribute('aria-invalid')) {
    // A committed time is written the one way the list line writes it.
    cel.value = fmtZegar(najblizszyPowrot(teraz(), ustawieniaPlanera.powrot).koniec);
  } else if (cel.id === 'planerGra' && !cel.hasAttribute('aria-invalid')) {
    cel.value = fmtCzasGry(ustawieniaPlanera.gra);
  }
}

/**
 * Fills the modifier boxes and attaches the control's handlers.
 * @param {() => void} gdyZmiana called when what the list shows has changed
 */
export function podepnijPlaner(gdyZmiana) {
  poZmianie = gdyZmiana;
  const planer = document.getElementById('planer');
  if (!planer) return;
  zbudujMody();
  const wl = pole('planerWl');
  if (wl) wl.checked = ustawieniaPlanera.wl;
  const opcje = document.getElementById('planerOpcje');
  if (opcje) opcje.hidden = !ustawieniaPlanera.wl;
  const powrot = pole('planerPowrot');
  if (powrot) powrot.value = fmtCzasGry(ustawieniaPlanera.powrot).padStart(5, '0');
  const gra = pole('planerGra');
  if (gra) gra.value = fmtCzasGry(ustawieniaPlanera.gra);
  ustawTryb(ustawieniaPlanera.tryb);
  planer.addEventListener('input', wpisano);
  planer.addEventListener('change', zmieniono);
  odswiezPlaner({ grupa: 'wszystko', teren: 'wszystko' });
}
