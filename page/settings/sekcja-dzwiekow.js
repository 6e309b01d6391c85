// The alarm-sound section of the settings dialog: the select of the built-in and the
// player's own sounds, adding an own sound from a file and removing the chosen one.
//
// The own sounds live in the page's database, which answers only asynchronously, so the
// select is drawn from the list last read and drawn again when a fresh reading differs.
// Adding and removing run one after another; a refused file changes nothing.

import { ustawienia } from '../store/wartosci.js';
import { DZWIEKI, zapomnijDzwiek } from '../alarms/sygnal.js';
import {
  czytajWlasne, dodajWlasny, usunWlasny, idWlasnego, nazwaZWartosci, BladDzwieku,
} from '../alarms/wlasne.js';
import { zmien } from '../store/magazyn.js';
import { $, el, podepnijWyborPliku } from '../dom.js';

/** @typedef {import('../alarms/wlasne.js').WlasnyDzwiek} WlasnyDzwiek */

/** @type {WlasnyDzwiek[]|null} the own sounds last read; null before the first reading */
let wlasne = null;
/** The last choice that was missing from a reading; read again once, not on every drawing. */
let sprawdzonyBrak = '';

/** @type {Promise<unknown>} */
let kolejka = Promise.resolve();

/** Settles when every reading, adding and removing asked for so far is done (for tests). */
export function czekajNaDzwieki() {
  return kolejka;
}

/** @param {() => Promise<void>} zadanie */
function wKolejce(zadanie) {
  const p = kolejka.then(zadanie);
  kolejka = p.catch(() => {});
  return p;
}

/**
 * @param {string} wartosc
 * @param {string} tekst
 */
function opcja(wartosc, tekst) {
  return el('option', { value: wartosc, text: tekst });
}

/** The chosen own sound, when one is chosen and still kept. */
function wybranyWlasny(wartosc = ustawienia.dzwiekAlarmu) {
  return wlasne?.find((w) => w.wartosc === wartosc) ?? null;
}

function pokazUsun(wartosc = ustawienia.dzwiekAlarmu) {
  const usun = $('usunDzwiek');
  if (usun) usun.hidden = !wybranyWlasny(wartosc);
}

/**
 * Fills the select: the built-in sounds, the player's own by file name, a stored choice
 * that neither holds, and "bez dźwięku".
 */
export function rysujDzwieki() {
  const wybor = $('wyborDzwieku');
  if (!wybor) return;
  const wybrany = ustawienia.dzwiekAlarmu;
  const opcje = DZWIEKI.map(([sciezka, etykieta]) => opcja(sciezka, etykieta));
  for (const w of wlasne ?? []) opcje.push(opcja(w.wartosc, w.nazwa));
  // A stored sound we do not offer is shown as what it is; without its own option the
  // select would show the first sound as chosen, and choosing that would change nothing.
  if (wybrany !== '' && !opcje.some((o) => o.value === wybrany)) {
    const wlasny = idWlasnego(wybrany) !== null;
    // An own sound before the first reading is named without a verdict; the reading settles it.
    opcje.push(opcja(wybrany, wlasny && wlasne === null ? nazwaZWartosci(wybrany) : `${nazwaZWartosci(wybrany)} (brak pliku)`));
    // Another window may have added it since the last reading.
    if (wlasny && wlasne !== null && sprawdzonyBrak !== wybrany) {
      sprawdzonyBrak = wybrany;
      wKolejce(wczytajWlasne);
    }
  }
  opcje.push(opcja('', 'bez dźwięku'));
  wybor.replaceChildren(...opcje);
  for (const o of opcje) o.selected = o.value === wybrany;
  pokazUsun();
}

/** Reads the own sounds and draws the select again when they differ from what it shows. */
async function wczytajWlasne() {
  /** @type {WlasnyDzwiek[]} */
  let lista;
  try {
    lista = await czytajWlasne();
  } catch {
    // The database cannot be opened (storage turned off): no own sounds to offer.
    lista = [];
  }
  const zmiana = wlasne === null || JSON.stringify(lista) !== JSON.stringify(wlasne);
  wlasne = lista;
  if (zmiana) rysujDzwieki();
}

/**
 * @param {string} tekst
 * @param {'ok'|'blad'|''} rodzaj
 */
function pokazWynik(tekst, rodzaj) {
  const w = $('dzwiekWynik');
  if (!w) return;
  w.textContent = tekst;
  w.className = rodzaj ? `dzwiek-wynik ${rodzaj}` : 'dzwiek-wynik';
}

/** On every opening of the dialog: no old message, and a fresh list of own sounds. */
export function odswiezDzwieki() {
  pokazWynik('', '');
  sprawdzonyBrak = '';
  wKolejce(wczytajWlasne);
}

/** @param {File} plik */
async function dodaj(plik) {
  pokazWynik(`Sprawdzam „${plik.name}”…`, '');
  try {
    const nowy = await dodajWlasny(plik);
    zmien(['dzwiek'], (w) => { w.dzwiekAlarmu = nowy.wartosc; });
    await wczytajWlasne();
    if (!wlasne?.some((w) => w.id === nowy.id)) {
      wlasne = [...(wlasne ?? []), nowy];
      rysujDzwieki();
    }
    pokazWynik(`Dodano „${nowy.nazwa}” i wybrano go jako dźwięk alarmu.`, 'ok');
  } catch (e) {
    const powod = e instanceof BladDzwieku ? e.message : `Nie dodano „${plik.name}”: ${e instanceof Error ? e.message : String(e)}.`;
    pokazWynik(`${powod}\nDźwięk alarmu się nie zmienił.`, 'blad');
  }
}

async function usun() {
  const w = wybranyWlasny();
  if (!w) return;
  try {
    await usunWlasny(w.id);
  } catch (e) {
    pokazWynik(e instanceof Error ? e.message : String(e), 'blad');
    return;
  }
  zapomnijDzwiek(w.wartosc);
  wlasne = (wlasne ?? []).filter((x) => x.id !== w.id);
  rysujDzwieki();
  await wczytajWlasne();
  // The choice stays as it was, now a missing file: the alarm stays silent until the
  // player picks another sound, rather than switching to one nobody chose.
  pokazWynik(`Usunięto „${w.nazwa}”. Alarm będzie cichy, dopóki nie wybierzesz innego dźwięku.`, 'ok');
}

/** Attaches the section's handlers; the dialog's own handlers ignore these controls. */
export function podepnijDzwieki() {
  const plik = /** @type {HTMLInputElement|null} */ (document.getElementById('plikDzwieku'));
  if (!plik) return;
  podepnijWyborPliku($('dodajDzwiek'), plik, (f) => { wKolejce(() => dodaj(f)); });
  const przycisk = $('usunDzwiek');
  przycisk.addEventListener('click', () => {
    const zFokusem = document.activeElement === przycisk;
    wKolejce(async () => {
      await usun();
      // The button has hidden itself; the keyboard goes on from the select.
      if (zFokusem && przycisk.hidden) $('wyborDzwieku').focus();
    });
  });
  const wybor = /** @type {HTMLSelectElement} */ ($('wyborDzwieku'));
  // The dialog saves the choice; here only the remove button follows it.
  for (const zdarzenie of ['input', 'change']) wybor.addEventListener(zdarzenie, () => pokazUsun(wybor.value));
}
