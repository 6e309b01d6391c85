// The page's side of the hand-over to the desktop program, which
// keeps the alarms ringing once its window is closed.
//
// The settings record stays the one truth. The page tells the program its running
// alarms after every save (and once at start); the program only learns them from
// here, and hands back what it fired while the window was closed
// (/host/wystrzelone.json), which the page takes as another tab's save would be taken:
// those alarms count as fired, without a signal and without the missed-alarms note.
// In a plain browser there is no channel: nothing is posted, and the question about
// fired alarms is answered 404, so nothing is taken.

import { idWlasnego, blobWlasnego, MAKS_ROZMIAR } from './wlasne.js';
import { wstrzymajOdpalanie } from './odliczania.js';
import { ustawienia } from '../store/wartosci.js';
import { naZmiane, zmien } from '../store/magazyn.js';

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
 * An alarm's name as the program gets it: at most 200 UTF-16 units, never cut inside
 * a surrogate pair, never empty. Matching the fired list back uses the same form.
 * @param {string} nazwa
 */
export function nazwaDlaProgramu(nazwa) {
  if (!nazwa) return BEZ_NAZWY;
  if (nazwa.length <= MAKS_NAZWY) return nazwa;
  let ile = MAKS_NAZWY;
  const ostatni = nazwa.charCodeAt(ile - 1);
  if (ostatni >= 0xd800 && ostatni <= 0xdbff) ile -= 1;
  return nazwa.slice(0, ile);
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
 * program's bounds take (the latest ones stay the page's alone).
 * @param {{alarmy: Alarm[], dzwiekAlarmu: string, dzwonPoZamknieciu: boolean}} w
 * @returns {string}
 */
export function rozkladDlaProgramu(w) {
  const alarmy = w.alarmy
    .filter((a) => !a.powiadomiono && Number.isSafeInteger(a.koniec) && a.koniec > 0)
    .sort((a, b) => a.koniec - b.koniec)
    .slice(0, MAKS_ALARMOW)
    .map((a) => ({ nazwa: nazwaDlaProgramu(a.nazwa), termin: a.koniec }));
  const wiadomosc = (/** @type {{nazwa: string, termin: number}[]} */ lista) => JSON.stringify({
    v: 1,
    typ: 'alarmy',
    dzwonPoZamknieciu: w.dzwonPoZamknieciu,
    dzwiek: dzwiekDlaProgramu(w.dzwiekAlarmu),
    alarmy: lista,
  });
  let tekst = wiadomosc(alarmy);
  while (bajtyUtf8(tekst) > MAKS_TEKSTU) {
    alarmy.pop();
    tekst = wiadomosc(alarmy);
  }
  return tekst;
}

/**
 * The program's answer about fired alarms, checked as any input: null when it is not
 * such a list (then nothing is taken).
 * @param {string} tekst
 * @returns {Zalegly[]|null}
 */
export function czytajWystrzelone(tekst) {
  /** @type {unknown} */
  let r;
  try {
    r = JSON.parse(tekst);
  } catch {
    return null;
  }
  if (typeof r !== 'object' || r === null || Array.isArray(r)) return null;
  const o = /** @type {Record<string, unknown>} */ (r);
  if (o.v !== 1 || !Array.isArray(o.wystrzelone)) return null;
  /** @type {Zalegly[]} */
  const lista = [];
  for (const w of o.wystrzelone) {
    if (typeof w !== 'object' || w === null) return null;
    const { nazwa, termin } = /** @type {Record<string, unknown>} */ (w);
    if (typeof nazwa !== 'string' || !Number.isSafeInteger(termin)) return null;
    lista.push({ nazwa, koniec: /** @type {number} */ (termin) });
  }
  return lista;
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
 * What the program fired while the window was closed; [] when nothing, in a browser
 * (404) or when the answer is not such a list.
 * @returns {Promise<Zalegly[]>}
 */
export async function wezWystrzelone() {
  try {
    const odp = await fetch(ADRES_WYSTRZELONYCH, { cache: 'no-store', signal: AbortSignal.timeout(3000) });
    if (!odp.ok) return [];
    return czytajWystrzelone(await odp.text()) ?? [];
  } catch {
    return [];
  }
}

/** What the program is told, from what the page holds now. */
function biezacy() {
  return { alarmy: ustawienia.alarmy, dzwiekAlarmu: ustawienia.dzwiekAlarmu, dzwonPoZamknieciu: ustawienia.dzwonPoZamknieciu };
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
    const wystrzelone = await wezWystrzelone();
    const w = wystrzelone.length
      ? oznaczWystrzelone({ alarmy: ustawienia.alarmy, zalegle: ustawienia.zalegle }, wystrzelone) : null;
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
