// Start-up of the page and the document-level handlers through which every user action
// reaches the view that owns it. Runs once, after the skeleton and the data blocks
// have been read.

import { ustawDane } from './catalog/dane.js';
import { ustawIkony } from './catalog/ikony.js';
import { czyZapisanyWlasny, uzyjKopii, dokonczWlasny, wczytajWlasny } from './catalog/wlasny.js';
import { tekstBlokow, teksty, wpisyIkonZBlokow } from './bloki.js';
import {
  rysujListe, odswiezFiltrOdmian, wypelnijZakladki, kliknijGrupe, kliknijOdmiane, kliknijTeren,
  pozycjaWiersza, wpiszSzukanie, zmienSortowanie, zmienTylkoMoje, zmienPokazEventy, podajZrodla,
  odczytajZwiniecieFiltrow,
} from './views/lista.js';
import {
  rysujKarte, kliknijWariant, kliknijRozmiarPola, zmienModyfikator, zmienIlePol, wyczyscModyfikatory,
  odswiezWybrana, odswiezTerminZbioru, wyborKarty, wybranaKarty, wybierz, wybranaZKatalogu,
} from './views/karta.js';
import { rysujAlarmy, tykaj, dodajAlarm, usunAlarm, wstrzymajOdpalanie } from './alarms/odliczania.js';
import { rysujZalegle, zamknijZalegle } from './alarms/zalegle.js';
import { zapamietajTytul, stopMiganie } from './alarms/sygnal.js';
import { ics } from './alarms/kalendarz.js';
import { wczytaj, naZmiane, podepnijMagazyn, uszkodzenie } from './store/magazyn.js';
import { podepnijUstawienia, odswiezOtwarty, czyOtwarty, rysujRuny } from './settings/dialog.js';
import { rysujKatalog } from './settings/sekcja-katalogu.js';
import {
  rysujWyborProfilu, zastosujProfil, odswiezNaglowek, poziomyWNaglowku, zmienPoziom, podepnijNaglowek,
} from './views/naglowek.js';
import { najblizszy, $ } from './dom.js';
import { poZapisie, pokazUszkodzenie } from './views/komunikat-zapisu.js';
import {
  podepnijPlaner, tykajPlaner, planListy, modyZPlanera, odswiezPlaner, podsumowaniePlanera,
} from './views/planer.js';
import { bezpiecznie } from './bezpiecznie.js';
import { podepnijProgram, kanalProgramu } from './alarms/do-programu.js';
import { czyLokalny } from './lokalny.js';
import { powiedzOPrzywroceniu } from './przywrocono.js';

/** @typedef {import('./store/magazyn.js').Co} Co */
/** @typedef {import('./store/rekord.js').Wartosci} Wartosci */

/**
 * What changed, besides the record's values (the store's Co): 'wybor' an item chosen in
 * the list; 'planer' also the planner's control; 'katalog' another catalog in use;
 * 'obrazki' the pictures put in.
 * @typedef {Co|'wybor'|'katalog'|'obrazki'} CoZmienione
 */

/**
 * The page's regions, in the order they are drawn; each is drawn once per change,
 * whatever else changed with it. `przed` is the values held before, when the store
 * replaced or changed them.
 * @type {[string, (przed: Wartosci|null) => void][]}
 */
const REGIONY = [
  ['filtrOdmian', odswiezFiltrOdmian],
  ['wyborProfilu', rysujWyborProfilu],
  // After another tab's save or a restore: keeps a level being typed in.
  ['naglowek', (przed) => { if (przed) odswiezNaglowek(przed); }],
  ['poziomy', () => zastosujProfil()],
  ['lista', rysujListe],
  ['karta', rysujKarte],
  ['odliczania', rysujAlarmy],
  ['zalegle', rysujZalegle],
  ['katalog', rysujKatalog],
  ['runyUstawien', () => { if (czyOtwarty()) rysujRuny(); }],
  ['ustawienia', (przed) => { if (przed) odswiezOtwarty(przed); }],
];

/**
 * What changed → which regions are drawn again. An edit draws here whatever shows what it
 * changed, the region it was made in included, except that region's own field or row
 * being edited (the dialog redraws its rows itself, so typing keeps its place). What
 * belongs to this tab's view alone stays across another tab's save: the selected item,
 * the card's modifiers, variant and count, a field being typed in.
 * @type {Record<CoZmienione, string[]>}
 */
const PO_ZMIANIE = {
  wszystko: ['naglowek', 'lista', 'karta', 'odliczania', 'zalegle', 'ustawienia'],
  profile: ['wyborProfilu'],
  aktywny: ['runyUstawien'],
  poziomy: ['poziomy', 'lista'],
  runy: ['lista', 'karta'],
  planer: ['lista'],
  eventowe: ['lista'],
  alarmy: ['odliczania'],
  zalegle: ['zalegle'],
  dzwiek: [],
  czuwanie: [],
  wybor: ['lista', 'karta'],
  katalog: ['filtrOdmian', 'lista', 'karta', 'katalog'],
  obrazki: ['lista', 'karta'],
};

/**
 * Draws again what shows what changed. The card's own item follows first: a player's
 * plant it shows is copied again from the plants as they are now (and the card is drawn
 * when that changed it), and after a switch of catalogs it takes the same record of the
 * new one.
 * @param {ReadonlyArray<CoZmienione>} co
 * @param {Wartosci|null} [przed]
 */
function przerysuj(co, przed = null) {
  const regiony = new Set(co.flatMap((c) => PO_ZMIANIE[c] ?? []));
  if (przed && (co.includes('eventowe') || co.includes('wszystko'))) {
    bezpiecznie(() => { if (odswiezWybrana(przed)) regiony.add('karta'); });
  }
  if (co.includes('katalog')) bezpiecznie(wybranaZKatalogu);
  for (const [nazwa, rysuj] of REGIONY) if (regiony.has(nazwa)) bezpiecznie(() => rysuj(przed));
}

/**
 * The store's notice after an edit, another tab's save taken in, a restore, or a save
 * that could not be kept. An imported catalog is not followed live: a catalog imported or
 * restored in one tab is used by another after that tab's next reload, when the mark and
 * the database are read again.
 * @param {import('./store/magazyn.js').Zmiana} z
 */
function poZmianieZapisu(z) {
  przerysuj(z.co, z.przed);
}

/** An item chosen in the list: the card shows it, with the planner's modifiers while the planner is on. */
function wybierzZListy(/** @type {HTMLElement} */ b) {
  const p = pozycjaWiersza(b);
  if (!p) return;
  wybierz(p, modyZPlanera(p));
  przerysuj(['wybor']);
}

/**
 * Clicks: the first matching row wins. "Nearest" rows look at the clicked element and
 * its ancestors, the id rows at the clicked element itself.
 * @type {[(cel: HTMLElement) => HTMLElement|null, (el: HTMLElement) => void][]}
 */
const KLIKNIECIA = [
  [(c) => najblizszy(c, '[data-grupa]'), kliknijGrupe],
  [(c) => najblizszy(c, '[data-odmiana]'), kliknijOdmiane],
  [(c) => najblizszy(c, '[data-teren]'), kliknijTeren],
  [(c) => najblizszy(c, '.poz'), wybierzZListy],
  [(c) => najblizszy(c, '[data-wariant]'), kliknijWariant],
  [(c) => najblizszy(c, '[data-rozmiarpola]'), kliknijRozmiarPola],
  [(c) => (c.id === 'zerujMods' ? c : null), () => wyczyscModyfikatory()],
  // A due time beyond what a clock or a calendar shows is refused; the card says why.
  [(c) => (c.id === 'pobierzIcs' ? c : null), () => { if (!ics(wyborKarty())) rysujKarte(); }],
  [(c) => (c.id === 'ustawAlarm' ? c : null), () => { if (!dodajAlarm(wyborKarty())) rysujKarte(); }],
  [(c) => najblizszy(c, '[data-alarm]'), (el) => usunAlarm(Number(el.dataset.alarm))],
  [(c) => (c.id === 'zamknijZalegle' ? c : null), () => zamknijZalegle()],
];

/**
 * Changes: every matching row runs, in order.
 * @type {[(el: HTMLElement) => boolean, (el: any) => void][]}
 */
const ZMIANY = [
  [(e) => e.hasAttribute('data-mod'), zmienModyfikator],
  [(e) => e.id === 'ilePol', zmienIlePol],
  [(e) => e.id === 'sortowanie', zmienSortowanie],
  [(e) => e.id === 'tylkoMoje', zmienTylkoMoje],
  [(e) => e.id === 'pokazEventy', zmienPokazEventy],
  [(e) => e.id === 'lvlGlowna' || e.id === 'lvlBahama', zmienPoziom],
];

/** @param {Event} e */
function klikniecie(e) {
  const cel = /** @type {HTMLElement|null} */ (e.target);
  if (!cel || cel.nodeType !== 1) return;
  for (const [test, akcja] of KLIKNIECIA) {
    const el = test(cel);
    if (el) {
      akcja(el);
      return;
    }
  }
}

/** @param {Event} e */
function zmiana(e) {
  const cel = /** @type {HTMLElement|null} */ (e.target);
  if (!cel || cel.nodeType !== 1) return;
  for (const [test, akcja] of ZMIANY) if (test(cel)) akcja(cel);
}

/** The alarms fire and count down, and the card's ready-time tile follows the clock. */
function tyknij() {
  tykaj();
  bezpiecznie(odswiezTerminZbioru);
}

function podepnij() {
  podajZrodla({
    plan: planListy,
    odswiezPlaner,
    podsumowaniePlanera,
    poziomy: poziomyWNaglowku,
    wybrana: wybranaKarty,
  });
  naZmiane(poZmianieZapisu);
  naZmiane(poZapisie);
  podepnijMagazyn();
  // The fold of the filter bars follows another tab's the same way.
  window.addEventListener('storage', (e) => {
    if (czyLokalny(e)) odczytajZwiniecieFiltrow(e);
  });
  document.addEventListener('click', () => stopMiganie(), true);
  // A hidden or minimised window may have its timers slowed to one call a minute; the
  // moment the user looks again, the alarms catch up (they decide by the wall clock).
  window.addEventListener('focus', () => {
    stopMiganie();
    tyknij();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') tyknij();
  });
  document.addEventListener('click', klikniecie);
  document.addEventListener('change', zmiana);
  $('szukajka').addEventListener('input', (e) => wpiszSzukanie(/** @type {HTMLInputElement} */ (e.target)));
  wypelnijZakladki();
  podepnijPlaner(() => przerysuj(['planer']));
  podepnijNaglowek();
  podepnijUstawienia({ poZmianieKatalogu: () => przerysuj(['katalog']) });
}


function wbudowany() {
  bezpiecznie(() => ustawDane(JSON.parse(tekstBlokow('dane'))));
  // The picture table stands before the script; the pictures are files beside the page.
  bezpiecznie(() => ustawIkony(wpisyIkonZBlokow(teksty('ikony'))));
}

/**
 * Settles in the first task after the next frame has been rendered: the rows drawn now
 * are on the screen. The first observation of a size comes in that frame's rendering,
 * and a message posted from it is taken after the frame. Animation frames and timers
 * are not relied on (a test's stopped clock holds both back); a window that renders
 * nothing (hidden) goes on after a second.
 * @returns {Promise<void>}
 */
function poKlatce() {
  return new Promise((gotowe) => {
    /** @type {ResizeObserver|null} */
    let obserwator = null;
    let juz = false;
    const dalej = () => {
      if (juz) return;
      juz = true;
      obserwator?.disconnect();
      gotowe();
    };
    const kanal = new MessageChannel();
    kanal.port1.onmessage = dalej;
    if (typeof ResizeObserver === 'function') {
      obserwator = new ResizeObserver(() => { kanal.port2.postMessage(0); });
      obserwator.observe(document.documentElement);
    }
    setTimeout(dalej, obserwator ? 1000 : 0);
  });
}

/**
 * After a start from the copy of an imported catalog: its pictures, or whatever the
 * database holds instead (see catalog/wlasny.js).
 */
async function dokonczStart() {
  // The rows drawn from the copy reach the screen first; the pictures, whose loading
  // keeps the page busy, are put in after that frame.
  await poKlatce();
  const wynik = await dokonczWlasny();
  if (wynik === 'obrazki') przerysuj(['obrazki']);
  else if (wynik !== 'wczytany') {
    if (wynik === 'brak') wbudowany();
    przerysuj(['katalog']);
  }
}

/**
 * Each step stands on its own: whatever one of them meets (a broken catalog block, a
 * value that cannot be drawn), the others still run, and the ticker always starts, so
 * no stored value can keep the alarms from firing. A catalog the player imported
 * replaces the built-in one before the first list is drawn: from its copy in local
 * storage when there is one, else from the database; without one nothing waits for the
 * database (reading it never throws: a failure falls back to the built-in one).
 *
 * The first rows come first: they are drawn from what the page holds at once (the
 * record in local storage and the catalog), and what they do not need begins in the
 * first task after the frame that shows them: opening the store's database (whose
 * newer record, if any, is taken in as another tab's save is) and asking the desktop
 * program for what it fired. No alarm fires before that request has gone out, so one
 * the program rang while the window was closed never rings twice.
 */
async function start() {
  /** @type {() => void} */
  let pokazane = () => {};
  const pierwszeWiersze = new Promise((gotowe) => { pokazane = () => { gotowe(undefined); }; });
  const przekazanie = pierwszeWiersze.then(() => { bezpiecznie(podepnijProgram); });
  // Until the hand-over holds firing itself. A start that reads a large imported catalog
  // may take longer than the hand-over's own bound; only a start that never draws waits
  // this long.
  if (kanalProgramu()) wstrzymajOdpalanie(przekazanie, 60_000);
  const wlasny = czyZapisanyWlasny();
  let zKopii = false;
  if (wlasny) bezpiecznie(() => { zKopii = uzyjKopii(); });
  else wbudowany();
  for (const krok of [zapamietajTytul, podepnij, () => wczytaj({ bazaPo: pierwszeWiersze }), rysujWyborProfilu]) bezpiecznie(krok);
  bezpiecznie(() => pokazUszkodzenie(uszkodzenie()));
  if (wlasny && !zKopii && !(await wczytajWlasny())) wbudowany();
  for (const krok of [() => zastosujProfil(true), odswiezFiltrOdmian, rysujListe, rysujKarte, rysujAlarmy, rysujZalegle, powiedzOPrzywroceniu]) bezpiecznie(krok);
  setInterval(() => {
    tyknij();
    bezpiecznie(tykajPlaner);
  }, 1000);
  void poKlatce().then(pokazane);
  await przekazanie;
  if (zKopii) await dokonczStart();
}

start();
