// The page's side of the hand-over to the desktop program, which keeps the alarms
// ringing once its window is closed, and from the player's login when the player
// wants it.
//
// The settings record stays the one truth. The page tells the program its running
// alarms after every save (and once at start); the program only learns them from
// here, and hands back what it fired while the window was closed
// (/host/wystrzelone.json), which the page takes as another tab's save would be taken:
// those alarms count as fired, without a signal and without the missed-alarms note.
// Alarms that passed while nothing watched (the program was not running) the program
// has already told in a notification: they come back as "minione" and go into the
// note, never rung. Whether the watch starts at login is the program's to know (it
// is a file or a registry value there): the answer says so, and the page shows it
// and sends the player's choice in the schedule; the page never learns where it lives.
// In a plain browser there is no channel: nothing is posted, and the question about
// fired alarms is answered 404, so nothing is taken.

import { idWlasnego, blobWlasnego, MAKS_ROZMIAR } from './wlasne.js';
import { wstrzymajOdpalanie } from './odliczania.js';
import { ustawienia } from '../store/wartosci.js';
import { naZmiane, zmien } from '../store/magazyn.js';
import { uporzadkujZalegle, NAJPOZNIEJSZY_TERMIN } from '../store/rekord.js';
import { oczyscNazwe } from '../nazwy.js';

/** @typedef {import('../typy.js').Alarm} Alarm */
/** @typedef {import('../typy.js').Zalegly} Zalegly */

export const ADRES_WYSTRZELONYCH = '/host/wystrzelone.json';
/** The program's bounds: it refuses a schedule beyond them outright. */
export const MAKS_ALARMOW = 100;
export const MAKS_NAZWY = 200;
export const MAKS_TEKSTU = 64 * 1024;
/** What an alarm without a name is called there, so it still rings. */
const BEZ_NAZWY = 'Alarm';

/**
 * An alarm's name as the program gets it: the rule for names (nazwy.js) at the
 * program's bound of 200 UTF-16 units, so that no lone surrogate makes the message
 * malformed and the whole schedule refused; never empty. Matching the fired list back
 * uses the same form.
 * @param {string} nazwa
 */
export function nazwaDlaProgramu(nazwa) {
  return oczyscNazwe(nazwa, MAKS_NAZWY) || BEZ_NAZWY;
}

/**
 * The chosen sound as the program names it: a built-in file, the player's own (whose
 * bytes are handed over separately), or '' for silence, which is also what the page
 * plays for a choice whose file it does not have.
 * @param {string} wybor the settings' dzwiekAlarmu
 * @returns {'kogut.mp3'|'krowa.mp3'|'wlasny'|''}
 */
export function dzwiekDlaProgramu(wybor) {
  if (idWlasnego(wybor) !== null) return 'wlasny';
  if (wybor === 'dzwieki/kogut.mp3') return 'kogut.mp3';
  if (wybor === 'dzwieki/krowa.mp3') return 'krowa.mp3';
  return '';
}

/** @param {string} tekst */
function bajtyUtf8(tekst) {
  return new TextEncoder().encode(tekst).length;
}

/**
 * The schedule message: the alarms still to fire, earliest first, as many as the
 * program's bounds take (the latest ones stay the page's alone), and the login setting
 * once the program has said what it is.
 * @param {{alarmy: Alarm[], dzwiekAlarmu: string, dzwonPoZamknieciu: boolean, czuwajOdZalogowania?: boolean|null}} w
 * @returns {string}
 */
export function rozkladDlaProgramu(w) {
  const alarmy = w.alarmy
    .filter((a) => !a.powiadomiono && Number.isSafeInteger(a.koniec) && a.koniec > 0 && a.koniec <= NAJPOZNIEJSZY_TERMIN)
    .sort((a, b) => a.koniec - b.koniec)
    .slice(0, MAKS_ALARMOW)
    .map((a) => ({ nazwa: nazwaDlaProgramu(a.nazwa), termin: a.koniec }));
  const wiadomosc = (/** @type {{nazwa: string, termin: number}[]} */ lista) => JSON.stringify({
    v: 1,
    typ: 'alarmy',
    dzwonPoZamknieciu: w.dzwonPoZamknieciu,
    dzwiek: dzwiekDlaProgramu(w.dzwiekAlarmu),
    alarmy: lista,
    ...(typeof w.czuwajOdZalogowania === 'boolean' ? { czuwajOdZalogowania: w.czuwajOdZalogowania } : {}),
  });
  let tekst = wiadomosc(alarmy);
  while (bajtyUtf8(tekst) > MAKS_TEKSTU) {
    alarmy.pop();
    tekst = wiadomosc(alarmy);
  }
  return tekst;
}

/** @param {unknown} lista @returns {Zalegly[]|null} */
function listaTerminow(lista) {
  if (!Array.isArray(lista)) return null;
  /** @type {Zalegly[]} */
  const wynik = [];
  for (const w of lista) {
    if (typeof w !== 'object' || w === null) return null;
    const { nazwa, termin } = /** @type {Record<string, unknown>} */ (w);
    if (typeof nazwa !== 'string' || !Number.isSafeInteger(termin)) return null;
    wynik.push({ nazwa, koniec: /** @type {number} */ (termin) });
  }
  return wynik;
}

/**
 * The program's whole answer, checked as any input: what it fired, what it told as
 * missed, and the login setting as it stands (null when it did not say). Null when
 * the answer is not one.
 * @param {string} tekst
 * @returns {{wystrzelone: Zalegly[], minione: Zalegly[], odZalogowania: boolean|null}|null}
 */
export function czytajPrzekazanie(tekst) {
  /** @type {unknown} */
  let r;
  try {
    r = JSON.parse(tekst);
  } catch {
    return null;
  }
  if (typeof r !== 'object' || r === null || Array.isArray(r)) return null;
  const o = /** @type {Record<string, unknown>} */ (r);
  if (o.v !== 1) return null;
  const wystrzelone = listaTerminow(o.wystrzelone);
  const minione = 'minione' in o ? listaTerminow(o.minione) : [];
  if (!wystrzelone || !minione) return null;
  return { wystrzelone, minione, odZalogowania: typeof o.odZalogowania === 'boolean' ? o.odZalogowania : null };
}

/**
 * The program's answer about fired alarms, checked as any input: null when it is not
 * such a list (then nothing is taken).
 * @param {string} tekst
 * @returns {Zalegly[]|null}
 */
export function czytajWystrzelone(tekst) {
  return czytajPrzekazanie(tekst)?.wystrzelone ?? null;
}

/**
 * The alarms of `w` that the program fired count as fired: marked in the running list,
 * and gone from the missed-alarms note (which the start may have put them in). Returns
 * the new values, or null when nothing matched. Changes nothing it is given.
 * @template {{alarmy: Alarm[], zalegle: Zalegly[]}} W
 * @param {W} w
 * @param {Zalegly[]} wystrzelone
 * @returns {W|null}
 */
export function oznaczWystrzelone(w, wystrzelone) {
  const klucz = (/** @type {string} */ nazwa, /** @type {number} */ koniec) => `${koniec}\u0000${nazwa}`;
  const byly = new Set(wystrzelone.map((x) => klucz(x.nazwa, x.koniec)));
  const pasuje = (/** @type {{nazwa: string, koniec: number}} */ a) => byly.has(klucz(nazwaDlaProgramu(a.nazwa), a.koniec));
  let zmiana = false;
  const alarmy = w.alarmy.map((a) => {
    if (a.powiadomiono || !pasuje(a)) return a;
    zmiana = true;
    return { ...a, powiadomiono: true };
  });
  const zalegle = w.zalegle.filter((z) => !pasuje(z));
  if (zalegle.length !== w.zalegle.length) zmiana = true;
  return zmiana ? { ...w, alarmy, zalegle } : null;
}

/**
 * The alarms the program told as missed (they passed while nothing watched) leave the
 * running list for the note of missed alarms, unsignalled, as if the page had found
 * them long past. Returns the new values, or null when nothing matched or all are in
 * the note already. Changes nothing it is given.
 * @template {{alarmy: Alarm[], zalegle: Zalegly[]}} W
 * @param {W} w
 * @param {Zalegly[]} minione
 * @returns {W|null}
 */
export function oznaczMinione(w, minione) {
  const klucz = (/** @type {string} */ nazwa, /** @type {number} */ koniec) => `${koniec}\u0000${nazwa}`;
  const byly = new Set(minione.map((x) => klucz(x.nazwa, x.koniec)));
  const pasuje = (/** @type {{nazwa: string, koniec: number}} */ a) => byly.has(klucz(nazwaDlaProgramu(a.nazwa), a.koniec));
  const odchodza = w.alarmy.filter((a) => !a.powiadomiono && pasuje(a));
  if (!odchodza.length) return null;
  return {
    ...w,
    alarmy: w.alarmy.filter((a) => !odchodza.includes(a)),
    zalegle: uporzadkujZalegle([...w.zalegle, ...odchodza.map((a) => ({ nazwa: a.nazwa, koniec: a.koniec }))]),
  };
}

/**
 * The webview's message channel to the program, or null in a plain browser.
 * @returns {((tekst: string) => void)|null}
 */
export function kanalProgramu() {
  try {
    const w = /** @type {any} */ (window);
    const webkit = w.webkit?.messageHandlers?.agrolik;
    if (webkit && typeof webkit.postMessage === 'function') return (tekst) => webkit.postMessage(tekst);
    const webview = w.chrome?.webview;
    if (webview && typeof webview.postMessage === 'function') return (tekst) => webview.postMessage(tekst);
  } catch {
    // no channel to reach
  }
  return null;
}

/** @type {boolean|null} whether the watch starts at login, as the program said; null until it has */
let odZalogowania = null;

/** The login setting as the program last said it, null where it has not (a browser). */
export function czuwanieOdZalogowania() {
  return odZalogowania;
}

/** @type {string} the own sound whose bytes the program has had since this page load */
let przekazanyWlasny = '';
/** The last schedule posted, so a save that changed nothing the program keeps posts nothing. */
let ostatniRozklad = '';

/** @param {Blob} blob @returns {Promise<string>} */
async function base64(blob) {
  const bajty = new Uint8Array(await blob.arrayBuffer());
  let tekst = '';
  for (let i = 0; i < bajty.length; i += 0x8000) tekst += String.fromCharCode(...bajty.subarray(i, i + 0x8000));
  return btoa(tekst);
}

/**
 * Posts the schedule to the program, and the own sound's bytes when they are chosen and
 * not yet handed over. Never throws; in a plain browser does nothing.
 * @param {{alarmy: Alarm[], dzwiekAlarmu: string, dzwonPoZamknieciu: boolean}} w
 */
export async function wyslijRozklad(w) {
  const wyslij = kanalProgramu();
  if (!wyslij) return;
  try {
    const tekst = rozkladDlaProgramu(w);
    if (tekst !== ostatniRozklad) {
      ostatniRozklad = tekst;
      wyslij(tekst);
    }
    const id = idWlasnego(w.dzwiekAlarmu);
    if (id !== null && id !== przekazanyWlasny) {
      przekazanyWlasny = id;
      const blob = await blobWlasnego(id);
      if (blob && blob.size > 0 && blob.size <= MAKS_ROZMIAR) {
        wyslij(JSON.stringify({ v: 1, typ: 'dzwiek', dane: await base64(blob) }));
      }
    }
  } catch {
    // the channel refused: the alarms ring in the window as before
  }
}

/**
 * What the program fired while the window was closed, what it told as missed and the
 * login setting; nothing taken when nothing came, in a browser (404) or when the
 * answer is not one.
 * @returns {Promise<{wystrzelone: Zalegly[], minione: Zalegly[], odZalogowania: boolean|null}>}
 */
export async function wezWystrzelone() {
  const nic = { wystrzelone: [], minione: [], odZalogowania: null };
  try {
    const odp = await fetch(ADRES_WYSTRZELONYCH, { cache: 'no-store', signal: AbortSignal.timeout(3000) });
    if (!odp.ok) return nic;
    return czytajPrzekazanie(await odp.text()) ?? nic;
  } catch {
    return nic;
  }
}

/** What the program is told, from what the page holds now. */
function biezacy() {
  return {
    alarmy: ustawienia.alarmy,
    dzwiekAlarmu: ustawienia.dzwiekAlarmu,
    dzwonPoZamknieciu: ustawienia.dzwonPoZamknieciu,
    czuwajOdZalogowania: odZalogowania,
  };
}

/**
 * The player's choice in the dialog: sent to the program at once, which writes or
 * removes what starts it at login. Nothing happens before the program has said what
 * the setting is.
 * @param {boolean} wlaczone
 */
export function ustawCzuwanieOdZalogowania(wlaczone) {
  if (odZalogowania === null) return;
  odZalogowania = wlaczone;
  wyslijRozklad(biezacy());
}

/**
 * At start, right after the record is read (in the desktop program only): takes what
 * the program fired while the window was closed, then tells it the schedule, and again
 * after every change of the record. No alarm fires here before the fired list is in,
 * and the first schedule goes out only after the page has recorded it, since that
 * schedule is what lets the program forget the list.
 */
export function podepnijProgram() {
  if (!kanalProgramu()) return;
  const przejecie = (async () => {
    const przekazanie = await wezWystrzelone();
    odZalogowania = przekazanie.odZalogowania;
    const poWystrzelonych = przekazanie.wystrzelone.length
      ? oznaczWystrzelone({ alarmy: ustawienia.alarmy, zalegle: ustawienia.zalegle }, przekazanie.wystrzelone) : null;
    const przed = poWystrzelonych ?? { alarmy: ustawienia.alarmy, zalegle: ustawienia.zalegle };
    const w = (przekazanie.minione.length ? oznaczMinione(przed, przekazanie.minione) : null) ?? poWystrzelonych;
    if (w) {
      zmien(['alarmy', 'zalegle'], (v) => {
        v.alarmy = w.alarmy;
        v.zalegle = w.zalegle;
      });
    }
    // An edit is told again once its save is through; the program hears of it then.
    naZmiane((z) => { if (z.zrodlo !== 'edycja') wyslijRozklad(biezacy()); });
    await wyslijRozklad(biezacy());
  })();
  wstrzymajOdpalanie(przejecie);
}
