// The "Kopia danych" section of the settings dialog: the player's data written to one file,
// and such a file loaded in place of it.
//
// Loading replaces everything, so it happens only after the player has seen what the
// file brings and said yes; a refused file changes nothing. The file is read and checked
// in a worker (kopia/czytnik-kopii.js), so that the page and its alarms go on meanwhile. The
// player's own data from before the first load of this start stays in memory, and
// "Cofnij" brings it back until the page is started anew: a second backup loaded over
// the first must not make the first one what "Cofnij" returns to. The own sounds
// are put in place first, in one transaction, and the values after them: a failure of
// the sounds leaves everything as it was, and another tab that sees the new values (the
// store's change notice) finds the sounds they name already there.

import { teraz } from '../zegar.js';
import { ustawienia } from '../store/wartosci.js';
import { DOMYSLNY_DZWIEK } from '../store/rekord.js';
import { wartosciStrony, zastapWartosci, naZmiane } from '../store/magazyn.js';
import { zbudujKopie, opiszKopie, wartosciZKopii, BladKopii, cytat } from '../kopia/format.js';
import { czytajKopieWWatku } from '../kopia/czytnik-kopii.js';
import { wszystkieWlasne, zastapWlasne } from '../kopia/dzwieki.js';
import { idWlasnego, sprawdzOdtwarzanie } from '../alarms/wlasne.js';
import { zapiszPlik } from '../kontrolki/pobieranie.js';
import { $, el, podepnijWyborPliku } from '../dom.js';
import { odswiezDzwieki } from './sekcja-dzwiekow.js';

/** @typedef {import('../store/rekord.js').Wartosci} Wartosci */
/** @typedef {import('../kopia/dzwieki.js').ZapisanyDzwiek} ZapisanyDzwiek */
/** @typedef {import('../kopia/format.js').Kopia} Kopia */

/** The player's own data from before the first load, until "Cofnij" or the next start. */
/** @type {{w: Wartosci, dzwieki: ZapisanyDzwiek[]}|null} */
let doCofniecia = null;
/** A file read and checked, waiting for the player's answer. */
/** @type {{kopia: Kopia, dzwieki: ZapisanyDzwiek[]}|null} */
let czeka = null;

/** @type {Promise<unknown>} */
let kolejka = Promise.resolve();

/** Settles when every step asked for so far is done (for tests). */
export function czekajNaKopie() {
  return kolejka;
}

/** @param {() => Promise<void>} zadanie */
function wKolejce(zadanie) {
  const p = kolejka.then(zadanie);
  kolejka = p.catch(() => {});
  return p;
}

/**
 * @param {string} tekst
 * @param {'ok'|'blad'|''} rodzaj
 */
function pokazWynik(tekst, rodzaj) {
  const w = $('kopiaWynik');
  if (!w) return;
  w.textContent = tekst;
  w.className = rodzaj ? `kopia-wynik ${rodzaj}` : 'kopia-wynik';
}

/** @param {string} id @param {string} tekst @param {string} [klasa] */
function przycisk(id, tekst, klasa = 'btn') {
  const b = el('button', klasa, tekst);
  b.type = 'button';
  b.id = id;
  return b;
}

/** The section, placed once after the profiles, which it is mostly about. */
function zbudujSekcje() {
  const po = $('dodajProfil');
  if (!po || $('sekcjaKopii')) return;
  const sekcja = el('section', 'sekcja-kopii');
  sekcja.id = 'sekcjaKopii';
  sekcja.setAttribute('aria-labelledby', 'kopiaTytul');
  const tytul = el('h2', 'modal-tytul dalszy', 'Kopia danych');
  tytul.id = 'kopiaTytul';
  const plik = el('input');
  plik.type = 'file';
  plik.id = 'plikKopii';
  plik.hidden = true;
  plik.tabIndex = -1;
  plik.accept = '.json,application/json';
  plik.setAttribute('aria-label', 'Plik kopii danych');
  const cofnij = przycisk('cofnijKopie', 'Cofnij');
  cofnij.hidden = true;
  const rzad = el('div', 'rzad-kopii');
  rzad.append(przycisk('zapiszKopie', 'Zapisz kopię danych…'), przycisk('wczytajKopie', 'Wczytaj kopię…'), cofnij, plik);
  const pytanie = el('div', 'kopia-pytanie');
  pytanie.id = 'kopiaPytanie';
  pytanie.hidden = true;
  pytanie.setAttribute('role', 'group');
  pytanie.setAttribute('aria-labelledby', 'kopiaPytanieTekst');
  const tekst = el('p');
  tekst.id = 'kopiaPytanieTekst';
  pytanie.append(tekst, przycisk('kopiaZastap', 'Zastąp moje dane', 'btn glowny'), przycisk('kopiaAnuluj', 'Anuluj'));
  const wynik = el('div', 'kopia-wynik');
  wynik.id = 'kopiaWynik';
  wynik.setAttribute('role', 'status');
  wynik.setAttribute('aria-live', 'polite');
  sekcja.append(
    tytul,
    el('p', 'modal-opis', 'Wszystkie profile (z runami i modyfikatorami planera), rośliny eventowe, dźwięk alarmu, '
      + 'własne dźwięki i trwające alarmy w jednym pliku: na zapas albo do przeniesienia na inny komputer.'),
    rzad, pytanie, wynik,
  );
  po.after(sekcja);
}

/** @param {number} ms */
function dzien(ms) {
  const d = new Date(ms);
  const dwie = (/** @type {number} */ n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${dwie(d.getMonth() + 1)}-${dwie(d.getDate())}`;
}

/** "Zapisz kopię danych…": the file goes to the webview's download. */
async function zapiszKopie() {
  pokazWynik('', '');
  /** @type {ZapisanyDzwiek[]} */
  let zapisane = [];
  try {
    zapisane = await wszystkieWlasne();
  } catch {
    // No database (storage turned off): no own sounds to carry.
  }
  const dzwieki = await Promise.all(zapisane.map(async (d) => ({
    id: d.id, nazwa: d.nazwa, typ: d.typ, bajty: new Uint8Array(await d.dane.arrayBuffer()),
  })));
  const w = wartosciStrony();
  const tekst = zbudujKopie(w, dzwieki, teraz());
  const uwaga = await zapiszPlik(new Blob([tekst], { type: 'application/json' }), `agrolik-kopia-${dzien(teraz())}.json`);
  if (uwaga) pokazWynik(uwaga, uwaga.startsWith('Nie') ? 'blad' : 'ok');
}

/** @param {string} tekst */
function zapytaj(tekst) {
  $('kopiaPytanieTekst').textContent = tekst;
  $('kopiaPytanie').hidden = false;
  $('kopiaZastap').focus();
}

function schowajPytanie() {
  czeka = null;
  const p = $('kopiaPytanie');
  if (p) p.hidden = true;
}

/**
 * "Wczytaj kopię…": the file is read and checked, and the player asked.
 * @param {File} plik
 */
async function wczytajPlik(plik) {
  schowajPytanie();
  pokazWynik('', '');
  /** @type {Kopia} */
  let kopia;
  try {
    kopia = await czytajKopieWWatku(plik);
  } catch (e) {
    const powod = e instanceof BladKopii ? e.message : 'Kopia nie została wczytana: nie udało się odczytać pliku.';
    pokazWynik(`${powod}\nTwoje dane się nie zmieniły.`, 'blad');
    return;
  }
  // A sound this engine cannot play would make a silent alarm: it stays out, and a
  // choice of it falls back to the built-in sound.
  /** @type {ZapisanyDzwiek[]} */
  const dzwieki = [];
  /** @type {string[]} */
  const pominiete = [];
  for (const d of kopia.dzwieki) {
    const dane = new Blob([/** @type {BlobPart} */ (d.bajty)], { type: d.typ });
    if (await sprawdzOdtwarzanie(dane)) dzwieki.push({ id: d.id, nazwa: d.nazwa, typ: d.typ, dane });
    else pominiete.push(d.nazwa);
  }
  const wybrany = idWlasnego(kopia.dzwiek);
  if (wybrany !== null && !dzwieki.some((d) => d.id === wybrany) && kopia.dzwieki.some((d) => d.id === wybrany)) {
    kopia = { ...kopia, dzwiek: DOMYSLNY_DZWIEK };
  }
  czeka = { kopia, dzwieki };
  const opis = opiszKopie({ ...kopia, dzwieki });
  const kiedy = Date.parse(kopia.zapisano);
  const zKiedy = Number.isFinite(kiedy) ? ` z ${new Date(kiedy).toLocaleString('pl-PL')}` : '';
  const bez = pominiete.length
    ? ` Pominięte dźwięki, których ten system nie odtworzy: ${pominiete.map(cytat).join(', ')}.` : '';
  zapytaj(`Kopia${zKiedy}: ${opis}.${bez} Zastąpić nią wszystkie obecne profile, rośliny eventowe, dźwięki i alarmy?`);
}

/** How long the store may take to say how the save went before it counts as kept. */
const CZAS_NA_ZAPIS_MS = 5000;

/**
 * Replaces the page's values as one save and settles with the store's word on it: the
 * kind of refusal, or null once it is kept. The store takes a refused save back by
 * itself; the caller must still undo what it put in place beside the values.
 * @param {Wartosci} w
 * @returns {Promise<string|null>}
 */
function zastapIZaczekaj(w) {
  return new Promise((gotowe) => {
    /** @type {ReturnType<typeof setTimeout>|undefined} */
    let czas;
    const przestan = naZmiane((z) => {
      if (z.zrodlo !== 'strona') return;
      przestan();
      clearTimeout(czas);
      gotowe(z.blad ?? null);
    });
    czas = setTimeout(() => { przestan(); gotowe(null); }, CZAS_NA_ZAPIS_MS);
    zastapWartosci(w);
  });
}

/**
 * Puts values and sounds in place: the sounds first, so a failure there changes nothing;
 * values the store cannot keep (storage full) put the earlier sounds back, and the
 * failure is thrown like the sounds' own.
 * @param {Wartosci} w
 * @param {ZapisanyDzwiek[]} dzwieki
 * @param {ZapisanyDzwiek[]} stare the sounds held before, put back if the values are refused
 */
async function podstaw(w, dzwieki, stare) {
  await zastapWlasne(dzwieki, teraz());
  const blad = await zastapIZaczekaj(w);
  if (blad) {
    try {
      await zastapWlasne(stare, teraz());
    } finally {
      odswiezDzwieki();
    }
    throw new Error(blad === 'pelny' ? 'zabrakło miejsca na dane Agrolika' : 'pamięć programu odmówiła zapisu');
  }
  odswiezDzwieki();
}

/** @returns {Wartosci} a copy of the page's values that later edits cannot reach */
function kopiaWartosci() {
  return structuredClone(wartosciStrony());
}

async function zastap() {
  if (!czeka) return;
  const { kopia, dzwieki } = czeka;
  schowajPytanie();
  /** @type {ZapisanyDzwiek[]} */
  let stare = [];
  try {
    stare = await wszystkieWlasne();
  } catch {
    // nothing kept to bring back
  }
  const przed = kopiaWartosci();
  try {
    await podstaw(wartosciZKopii(kopia, teraz(), ustawienia.zalegle, ustawienia.dzwonPoZamknieciu), dzwieki, stare);
  } catch (e) {
    pokazWynik(`Kopia nie została wczytana: nie udało się jej zapisać w pamięci programu (${e instanceof Error ? e.message : String(e)}).\nTwoje dane się nie zmieniły.`, 'blad');
    return;
  }
  // Over a backup loaded earlier in this start, "Cofnij" still returns to the player's own.
  doCofniecia ??= { w: przed, dzwieki: stare };
  $('cofnijKopie').hidden = false;
  pokazWynik(`Wczytano kopię: ${opiszKopie({ ...kopia, dzwieki })}. „Cofnij” przywróci Twoje dane sprzed wczytania kopii.`, 'ok');
}

async function cofnij() {
  if (!doCofniecia) return;
  const { w, dzwieki } = doCofniecia;
  try {
    await podstaw(w, dzwieki, await wszystkieWlasne());
  } catch (e) {
    pokazWynik(`Nie udało się przywrócić poprzednich danych (${e instanceof Error ? e.message : String(e)}).`, 'blad');
    return;
  }
  doCofniecia = null;
  const b = $('cofnijKopie');
  const zFokusem = document.activeElement === b;
  b.hidden = true;
  if (zFokusem) $('wczytajKopie').focus();
  pokazWynik('Przywrócono dane sprzed wczytania kopii.', 'ok');
}

/** Builds the section and attaches its handlers. */
export function podepnijKopie() {
  zbudujSekcje();
  const plik = /** @type {HTMLInputElement|null} */ (document.getElementById('plikKopii'));
  if (!plik) return;
  $('zapiszKopie').addEventListener('click', () => { wKolejce(zapiszKopie); });
  podepnijWyborPliku($('wczytajKopie'), plik, (f) => { wKolejce(() => wczytajPlik(f)); });
  $('kopiaZastap').addEventListener('click', () => { wKolejce(zastap); });
  $('kopiaAnuluj').addEventListener('click', () => {
    schowajPytanie();
    pokazWynik('Nie wczytano kopii. Twoje dane się nie zmieniły.', '');
    $('wczytajKopie').focus();
  });
  $('cofnijKopie').addEventListener('click', () => { wKolejce(cofnij); });
  // A question left open from an earlier opening of the dialog is not answered blindly.
  $('zarzadzajProfilami')?.addEventListener('click', () => {
    schowajPytanie();
    pokazWynik('', '');
  });
}
