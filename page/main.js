// Start-up of the page and the document-level handlers through which every user action
// reaches the view that owns it. Runs once, after the skeleton and the data blocks
// have been read.

import { ustawDane } from './catalog/dane.js';
import { ustawIkony } from './catalog/ikony.js';
import { czyZapisanyWlasny, uzyjKopii, dokonczWlasny, wczytajWlasny } from './catalog/wlasny.js';
import { tekstBlokow, teksty, wpisyIkonZBlokow } from './bloki.js';
import { stan } from './stan.js';
import {
  rysujListe, odswiezFiltrOdmian, wypelnijZakladki, kliknijGrupe, kliknijOdmiane, kliknijTeren,
  kliknijPozycje, wpiszSzukanie, zmienSortowanie, zmienTylkoMoje, zmienPokazEventy, podajPlaner,
  odczytajZwiniecieFiltrow, podajPoziomy,
} from './views/lista.js';
import {
  rysujKarte, kliknijWariant, kliknijRozmiarPola, zmienModyfikator, zmienIlePol, wyczyscModyfikatory,
  odswiezWybrana,
} from './views/karta.js';
import { rysujAlarmy, tykaj, dodajAlarm, usunAlarm } from './alarms/odliczania.js';
import { rysujZalegle, zamknijZalegle } from './alarms/zalegle.js';
import { zapamietajTytul, stopMiganie } from './alarms/sygnal.js';
import { ics } from './alarms/kalendarz.js';
import { wczytaj, naZmiane, podepnijMagazyn, uszkodzenie } from './store/magazyn.js';
import { podepnijUstawienia, zmienPoziom, odswiezOtwarty } from './settings/dialog.js';
import { poZmianieKatalogu } from './settings/katalog.js';
import { rysujWyborProfilu, zastosujProfil, odswiezNaglowek, poziomyWNaglowku } from './views/naglowek.js';
import { najblizszy, $ } from './dom.js';
import { poZapisie, pokazUszkodzenie } from './views/komunikat-zapisu.js';
import {
  podepnijPlaner, tykajPlaner, planListy, modyZPlanera, odswiezPlaner, podsumowaniePlanera,
} from './views/planer.js';
import { bezpiecznie } from './bezpiecznie.js';
import { podepnijProgram } from './alarms/do-programu.js';
import { czyLokalny } from './lokalny.js';
import { powiedzOPrzywroceniu } from './przywrocono.js';

/**
 * Clicks: the first matching row wins. "Nearest" rows look at the clicked element and
 * its ancestors, the id rows at the clicked element itself.
 * @type {[(cel: HTMLElement) => HTMLElement|null, (el: HTMLElement) => void][]}
 */
const KLIKNIECIA = [
  [(c) => najblizszy(c, '[data-grupa]'), kliknijGrupe],
  [(c) => najblizszy(c, '[data-odmiana]'), kliknijOdmiane],
  [(c) => najblizszy(c, '[data-teren]'), kliknijTeren],
  [(c) => najblizszy(c, '.poz'), kliknijPozycje],
  [(c) => najblizszy(c, '[data-wariant]'), kliknijWariant],
  [(c) => najblizszy(c, '[data-rozmiarpola]'), kliknijRozmiarPola],
  [(c) => (c.id === 'zerujMods' ? c : null), () => wyczyscModyfikatory()],
  [(c) => (c.id === 'pobierzIcs' ? c : null), () => ics()],
  [(c) => (c.id === 'ustawAlarm' ? c : null), () => dodajAlarm()],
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

/**
 * Everything the settings record feeds, drawn again when the store replaced the page's
 * values (another tab's save taken in, a restore). Each region on its own, as at
 * start-up. What belongs to this tab's view alone stays: the selected item, the card's
 * modifiers, variant and count, a field being typed in. A plain save of this page's own
 * edit needs nothing: the handler that made the edit has drawn it.
 *
 * An imported catalog is not followed live: a catalog imported or restored in one tab
 * is used by another after that tab's next reload, when the mark and the database are
 * read again.
 * @param {import('./store/magazyn.js').Zmiana} z
 */
function poZmianieZapisu(z) {
  const przed = z.przed;
  if (!przed) return;
  bezpiecznie(() => odswiezWybrana(przed));
  bezpiecznie(() => odswiezNaglowek(przed));
  bezpiecznie(rysujKarte);
  bezpiecznie(rysujAlarmy);
  bezpiecznie(rysujZalegle);
  bezpiecznie(() => odswiezOtwarty(przed));
}

function podepnij() {
  podajPlaner({ plan: planListy, mody: modyZPlanera, odswiez: odswiezPlaner, podsumowanie: podsumowaniePlanera });
  podajPoziomy(poziomyWNaglowku);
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
    tykaj();
  });
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') tykaj();
  });
  document.addEventListener('click', klikniecie);
  document.addEventListener('change', zmiana);
  $('szukajka').addEventListener('input', (e) => wpiszSzukanie(/** @type {HTMLInputElement} */ (e.target)));
  wypelnijZakladki();
  podepnijPlaner();
  podepnijUstawienia();
}

/** The views that show pictures, drawn again once the pictures are in. */
function rysujZObrazkami() {
  bezpiecznie(rysujListe);
  if (stan.wybrana) bezpiecznie(rysujKarte);
}

function wbudowany() {
  bezpiecznie(() => ustawDane(JSON.parse(tekstBlokow('dane'))));
  // The picture table stands before the script; the pictures are files beside the page.
  bezpiecznie(() => ustawIkony(wpisyIkonZBlokow(teksty('ikony'))));
}

/**
 * After a start from the copy of an imported catalog: its pictures, or whatever the
 * database holds instead (see catalog/wlasny.js).
 */
async function dokonczStart() {
  // The rows drawn from the copy reach the screen first; the pictures, whose loading
  // keeps the page busy, are put in after that frame.
  await new Promise((gotowe) => requestAnimationFrame(() => setTimeout(gotowe, 0)));
  const wynik = await dokonczWlasny();
  if (wynik === 'obrazki') rysujZObrazkami();
  else if (wynik !== 'wczytany') {
    if (wynik === 'brak') wbudowany();
    bezpiecznie(poZmianieKatalogu);
  }
}

/**
 * Each step stands on its own: whatever one of them meets (a broken catalog block, a
 * value that cannot be drawn), the others still run, and the ticker always starts, so
 * no stored value can keep the alarms from firing. A catalog the player imported
 * replaces the built-in one before the first list is drawn: from its copy in local
 * storage when there is one, else from the database; without one nothing waits for the
 * database (reading it never throws: a failure falls back to the built-in one).
 */
async function start() {
  const wlasny = czyZapisanyWlasny();
  let zKopii = false;
  if (wlasny) bezpiecznie(() => { zKopii = uzyjKopii(); });
  else wbudowany();
  for (const krok of [zapamietajTytul, podepnij, wczytaj, podepnijProgram, rysujWyborProfilu]) bezpiecznie(krok);
  bezpiecznie(() => pokazUszkodzenie(uszkodzenie()));
  if (wlasny && !zKopii && !(await wczytajWlasny())) wbudowany();
  for (const krok of [zastosujProfil, odswiezFiltrOdmian, rysujListe, rysujKarte, rysujAlarmy, rysujZalegle, powiedzOPrzywroceniu]) bezpiecznie(krok);
  setInterval(() => {
    tykaj();
    bezpiecznie(tykajPlaner);
  }, 1000);
  if (zKopii) await dokonczStart();
}

start();
