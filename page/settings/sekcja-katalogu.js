// The "Katalog" section of the settings dialog: which catalog is in use, importing a
// package, restoring the built-in catalog.
//
// Imports and restores run one after another (a second one waits for the first), with
// breaks between portions of work, so the dialog and the page keep answering. A refused
// package changes nothing; a taken one replaces the catalog at once, and everything the
// player set up (selection, profiles, event plants, alarms) stays as it was.

import { DANE } from '../catalog/dane.js';
import { BladPaczki, opiszWczytanie, LIMITY } from '../catalog/paczka.js';
import { cytuj } from '../cytat.js';
import { czytajWWatku } from '../catalog/czytnik.js';
import { KATALOG, BladPamieci, zapiszWlasny, usunWlasny } from '../catalog/wlasny.js';
import { liczebnik } from '../liczebniki.js';
import { $, el, podepnijWyborPliku } from '../dom.js';

/** @type {Promise<unknown>} */
let kolejka = Promise.resolve();
let czekajace = 0;

/** Settles when every import and restore asked for so far is done (for tests and tools). */
export function czekajNaKatalog() {
  return kolejka;
}

/** The section, appended to the dialog's box once. */
function zbudujSekcje() {
  const okno = $('modalTlo')?.querySelector('.modal');
  if (!okno || $('sekcjaKatalogu')) return;
  const sekcja = el('section', { id: 'sekcjaKatalogu', class: 'sekcja-katalogu', 'aria-labelledby': 'katalogTytul' });
  const plik = el('input', {
    type: 'file', id: 'plikKatalogu', accept: '.json,.zip,application/json,application/zip', hidden: '', tabindex: '-1',
    'aria-label': 'Plik katalogu',
  });
  sekcja.append(
    el('h2', { class: 'modal-tytul dalszy', id: 'katalogTytul' }, 'Katalog'),
    el('p', { class: 'modal-opis' }, 'Program zawiera tylko pozycje, których wartości są udokumentowane. Pełny katalog gry w formacie programu '
      + '(plik .json albo archiwum .zip z plikiem katalog.json i obrazkami w folderze ikony) możesz wczytać tutaj; '
      + 'zostanie zapamiętany i użyty przy każdym starcie, aż przywrócisz wbudowany.'),
    el('div', { class: 'katalog-w-uzyciu', id: 'katalogWUzyciu' }),
    el('div', { class: 'katalog-blad', id: 'katalogBladStartu', role: 'alert', hidden: '' }),
    el('div', { class: 'rzad-katalogu' }),
    el('div', { class: 'katalog-postep', id: 'katalogPostep', hidden: '' }),
    el('div', { class: 'katalog-wynik', id: 'katalogWynik', role: 'status', 'aria-live': 'polite' }),
  );
  const rzad = /** @type {HTMLElement} */ (sekcja.querySelector('.rzad-katalogu'));
  rzad.append(
    el('button', { type: 'button', class: 'btn', id: 'wczytajKatalog' }, 'Wczytaj katalog…'),
    el('button', { type: 'button', class: 'btn', id: 'przywrocKatalog' }, 'Przywróć wbudowany'),
    plik,
  );
  const postep = /** @type {HTMLElement} */ (sekcja.querySelector('#katalogPostep'));
  postep.append(el('progress', { id: 'katalogPasek', max: '1', 'aria-label': 'Postęp wczytywania katalogu' }), el('span', { id: 'katalogEtap' }));
  okno.append(sekcja);
}

/** Which catalog is in use, and why a stored one is not, when that happened at start. */
export function rysujKatalog() {
  const w = $('katalogWUzyciu');
  if (!w) return;
  const o = KATALOG.opis;
  if (!o) {
    w.replaceChildren(el('b', {}, 'wbudowany'), document.createTextNode(` · ${liczebnik(DANE.pozycje.length, 'pozycja', 'pozycje', 'pozycji')}`));
  } else {
    w.replaceChildren(
      // Stored neutralised; one stored by an older page may not be.
      el('b', {}, cytuj(String(o.plik), LIMITY.nazwaPliku)),
      document.createTextNode(` · ${liczebnik(o.pozycje, 'pozycja', 'pozycje', 'pozycji')} · ${liczebnik(o.obrazki, 'obrazek', 'obrazki', 'obrazków')}`),
      el('br'),
      el('span', { class: 'mono' }, `katalog ${o.katalog} · klient ${o.klient}`),
    );
  }
  // Only an imported catalog can be given up; with the built-in one the button is away.
  $('przywrocKatalog').hidden = !o;
  const blad = $('katalogBladStartu');
  blad.hidden = !KATALOG.blad;
  blad.textContent = KATALOG.blad ?? '';
}

const ETAPY = /** @type {Record<string, string>} */ ({
  czytanie: 'Czytam plik…',
  spis: 'Czytam spis archiwum…',
  katalog: 'Rozpakowuję katalog…',
  sprawdzanie: 'Sprawdzam katalog…',
  obrazki: 'Rozpakowuję obrazki',
  zapis: 'Zapisuję w pamięci programu…',
  przywracanie: 'Przywracam katalog wbudowany…',
});

/**
 * @param {string} etap
 * @param {number} [zrobione]
 * @param {number} [wszystkie]
 */
function pokazPostep(etap, zrobione, wszystkie) {
  const pasek = /** @type {HTMLProgressElement} */ ($('katalogPasek'));
  $('katalogPostep').hidden = false;
  if (wszystkie) {
    pasek.value = (zrobione ?? 0) / wszystkie;
    $('katalogEtap').textContent = `${ETAPY[etap] ?? etap}: ${zrobione} z ${wszystkie}`;
  } else {
    pasek.removeAttribute('value');
    $('katalogEtap').textContent = ETAPY[etap] ?? etap;
  }
}

/**
 * @param {string} tekst
 * @param {'ok'|'blad'|''} rodzaj
 */
function pokazWynik(tekst, rodzaj) {
  $('katalogPostep').hidden = true;
  const w = $('katalogWynik');
  w.textContent = tekst;
  w.className = `katalog-wynik ${rodzaj}`;
}

/** After a switch the page is drawn again from the new catalog: handed in by main.js. */
let poZmianieKatalogu = () => {};

/**
 * @param {() => Promise<void>} zadanie
 */
function wKolejce(zadanie) {
  if (czekajace > 0) pokazPostep('Czeka na zakończenie poprzedniego wczytywania…');
  czekajace++;
  const p = kolejka.then(zadanie).finally(() => { czekajace--; });
  kolejka = p.catch(() => {});
  return p;
}

/** @param {File} plik */
async function importuj(plik) {
  try {
    pokazPostep('czytanie');
    const paczka = await czytajWWatku(plik, { postep: pokazPostep });
    pokazPostep('zapis');
    const { wUzyciu } = await zapiszWlasny(paczka);
    poZmianieKatalogu();
    const linie = [opiszWczytanie(paczka)];
    // Another window stored or restored a catalog meanwhile; the last one stored counts.
    if (wUzyciu.rodzaj === 'inny') linie.push(`W międzyczasie w innym oknie wczytano „${cytuj(String(wUzyciu.opis.plik), LIMITY.nazwaPliku)}”: teraz w użyciu jest tamten katalog.`);
    if (wUzyciu.rodzaj === 'wbudowany') linie.push('W międzyczasie w innym oknie przywrócono katalog wbudowany: teraz w użyciu jest on.');
    pokazWynik(linie.join('\n'), 'ok');
  } catch (e) {
    // Only messages of our own reach the player: anything else would be the engine's English.
    const powod = e instanceof BladPaczki || e instanceof BladPamieci ? e.message : 'Nie udało się przeczytać paczki (plik jest nietypowy albo zabrakło pamięci).';
    pokazWynik(`Nie wczytano „${cytuj(plik.name, LIMITY.nazwaPliku)}”. ${powod}\nKatalog w użyciu się nie zmienił.`, 'blad');
  }
}

async function przywroc() {
  pokazPostep('przywracanie');
  await usunWlasny();
  poZmianieKatalogu();
  pokazWynik(`Przywrócono katalog wbudowany (${liczebnik(DANE.pozycje.length, 'pozycja', 'pozycje', 'pozycji')}).`, 'ok');
}

/**
 * Builds the section and attaches its handlers; the dialog's own handlers ignore its controls.
 * @param {() => void} poZmianie called once another catalog is in use
 */
export function podepnijKatalog(poZmianie) {
  poZmianieKatalogu = poZmianie;
  zbudujSekcje();
  const plik = /** @type {HTMLInputElement|null} */ (document.getElementById('plikKatalogu'));
  if (!plik) return;
  podepnijWyborPliku($('wczytajKatalog'), plik, (f) => { wKolejce(() => importuj(f)); });
  $('przywrocKatalog').addEventListener('click', () => { wKolejce(przywroc); });
  rysujKatalog();
}
