// The catalog format's rules, in one place for the build and for a catalog imported in the
// page.
//
// The page trusts its catalog completely (the views look labels up and never guard), so a
// catalog that breaks the format's structure, keys, types, allowed values, shapes or the
// level-0 rule is refused. Upper bounds that merely describe the game as it is today (the
// highest level, time, experience, price…) are only warnings: a newer game catalog may
// well outgrow them, and the page copes with any such number.
//
// Far above those sit hard bounds (`GRANICE`): a name of millions of characters or an
// experience of 1e308 is no newer game but a broken or hostile file, and the page would
// choke on it (a list row built from a 20-million-character name, a card whose figures
// overflow to infinity). Every text's length is bounded before any of it is looked at
// character by character, and a quoted value is cut short, so checking costs in proportion
// to the file, never more.

import { cytuj, skroc } from '../cytat.js';
import { liczebnik } from '../liczebniki.js';
import { wadaNazwy } from '../nazwy.js';

/**
 * Raised whenever a rule below changes, so that a catalog checked and stored under other
 * rules is checked again before it is used.
 */
export const WERSJA_REGUL = 3;

const KATEGORIE = ['uprawy', 'drzewa', 'zagrody', 'fabryki', 'mlyn'];
const OBSZARY = ['glowna', 'bahama', 'mroczna', 'pelnia'];
const KLUCZE_META = ['klient', 'katalog', 'zrodlo'];
const WYMAGANE = ['n', 't', 'f', 'id', 'pd', 'plon', 'sek', 'cena', 'lvl'];
const OPCJONALNE = ['pole', 'evt', 'odm', 'xl', 'lvlZ', 'pok', 'ban', 'sklad', 'swi', 'sekZ', 'sprawdz'];
const ZNANE = new Set([...WYMAGANE, ...OPCJONALNE]);
const KLUCZE_WARIANTU = ['pd', 'plon', 'sek', 'cena'];

// Today's highest values; beyond them a record is reported, not refused.
const MAX_PD = 5000;
const MAX_SEK = 1260000;
const MAX_CENA = 51696;
const MAX_NAZWA = 52;
const MAX_ID = 38;
const MAX_PLON = 10;
const MAX_PLON_ZAGRODY = 4;
const MAX_POK = 4;
const MAX_BAN = 12;
const MAX_ILE = 100;
/**
 * Hard bounds: a catalog beyond them is refused. Texts in UTF-16 code units; numbers so
 * that no figure of the card (experience and income an hour, for many fields, with every
 * bonus) comes near the largest finite number.
 */
export const GRANICE = Object.freeze({
  nazwa: 200,
  id: 200,
  meta: 2000,
  swi: 50,
  skladniki: 10,
  liczba: 1e9,
});
/** How many problems of each kind are kept as text; the rest are only counted. */
const NAJWIECEJ_OPISOW = 100;
/** How much of a value a message quotes. */
const CYTAT = 40;

/** @type {Record<string, number>} */
const MAX_LVL = { glowna: 300, mroczna: 56, bahama: 66, pelnia: 3 };
/** Where each variety may occur. @type {Record<string, string[]>} */
const ODMIANY = { kolorowa: ['zagrody', 'fabryki'], neonowa: ['zagrody'], specjalna: ['fabryki'] };

const WZOR_ID = /^[A-Za-z0-9_]{3,}$/;
// Letters of any script, digits, space and the punctuation the game's names use
// (– „ ” ’ written as escapes: the page's script must stay ASCII).
const WZOR_NAZWY = /^[\p{L}\p{Nd} :+\-\u2013\u201e\u201d.()\u2019]+$/u;
const WZOR_RZYMSKA = /^(?=[IVXLCDM])M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$/;
const WZOR_DATY = /^(\d{4})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2})$/;

/** @param {unknown} v @returns {v is Record<string, any>} */
const czyObiekt = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);
/**
 * A value of the file as a message quotes it: cut short, and neither a line break nor a
 * bidirectional control of it reaches the message as such (cytat.js).
 * @param {unknown} v
 */
const opisz = (v) => (typeof v === 'string' ? cytuj(JSON.stringify(skroc(v, CYTAT)), Infinity) : Array.isArray(v) ? 'tablica'
  : v === null ? 'null' : typeof v === 'object' ? 'obiekt' : v === undefined ? 'nic' : String(v));
/** A key of the file, as a message names it. @param {string} k */
const klucz = (k) => cytuj(k, CYTAT);

/**
 * Catalog order: category, area as stored, level, name by UTF-16 code units.
 * @param {{t: string, f: string, lvl?: number, n: string}} a
 * @param {{t: string, f: string, lvl?: number, n: string}} b
 * @returns {number}
 */
export function porownajPozycje(a, b) {
  if (a.t !== b.t) return a.t < b.t ? -1 : 1;
  if (a.f !== b.f) return a.f < b.f ? -1 : 1;
  if (a.lvl !== b.lvl) return (a.lvl ?? 0) - (b.lvl ?? 0);
  if (a.n !== b.n) return a.n < b.n ? -1 : 1;
  return 0;
}

/**
 * @typedef {(gdzie: string, co: string) => void} Zglos
 * @typedef {{zle: Zglos, uwaga: Zglos}} Zglaszanie
 */

/**
 * @typedef {object} WynikSprawdzenia
 * @property {string[]} bledy the first problems that refuse the catalog, each as "place: what is wrong"
 * @property {string[]} ostrzezenia the first values beyond today's game
 * @property {number} ileBledow all problems that refuse it, counted
 * @property {number} ileOstrzezen
 */

/**
 * Every problem of a parsed catalog: `bledy` refuse the catalog, `ostrzezenia` only
 * describe values beyond today's game. Only the first hundred of each are put into words.
 * @param {unknown} obj
 * @returns {WynikSprawdzenia}
 */
export function sprawdzKatalog(obj) {
  const kroki = sprawdzanie(obj);
  let k = kroki.next();
  while (!k.done) k = kroki.next();
  return k.value;
}

/**
 * The same, with a break every thousand records: for a page that checks a large catalog
 * itself (where it has no worker to do it), so that it keeps answering meanwhile.
 * @param {unknown} obj
 * @param {() => Promise<void>} przerwa
 * @returns {Promise<WynikSprawdzenia>}
 */
export async function sprawdzKatalogPorcjami(obj, przerwa) {
  const kroki = sprawdzanie(obj);
  let k = kroki.next();
  while (!k.done) {
    await przerwa();
    k = kroki.next();
  }
  return k.value;
}

/**
 * The check itself, stopping after every thousand records.
 * @param {unknown} obj
 * @returns {Generator<void, WynikSprawdzenia, void>}
 */
function* sprawdzanie(obj) {
  /** @type {WynikSprawdzenia} */
  const wynik = { bledy: [], ostrzezenia: [], ileBledow: 0, ileOstrzezen: 0 };
  /** @type {Zglaszanie} */
  const z = {
    zle: (gdzie, co) => { if (wynik.ileBledow++ < NAJWIECEJ_OPISOW) wynik.bledy.push(`${gdzie}: ${co}`); },
    uwaga: (gdzie, co) => { if (wynik.ileOstrzezen++ < NAJWIECEJ_OPISOW) wynik.ostrzezenia.push(`${gdzie}: ${co}`); },
  };

  if (!czyObiekt(obj)) {
    z.zle('(całość)', 'musi być obiektem z polami meta i pozycje');
    return wynik;
  }
  for (const k of Object.keys(obj)) if (k !== 'meta' && k !== 'pozycje') z.zle(klucz(k), 'nieznane pole (dozwolone tylko meta i pozycje)');
  if (!('meta' in obj)) z.zle('meta', 'brakuje');
  else sprawdzMeta(obj.meta, z);
  if (!('pozycje' in obj)) { z.zle('pozycje', 'brakuje'); return wynik; }
  const klucze = Object.keys(obj);
  if (klucze.includes('meta') && klucze.indexOf('meta') > klucze.indexOf('pozycje')) z.zle('meta', 'musi stać przed pozycje');

  const pozycje = obj.pozycje;
  if (!Array.isArray(pozycje)) { z.zle('pozycje', `musi być tablicą, a jest ${opisz(pozycje)}`); return wynik; }
  if (pozycje.length === 0) z.zle('pozycje', 'nie zawiera żadnej pozycji');

  /** @type {{p: any, i: number}|null} */
  let poprzednia = null;
  for (let i = 0; i < pozycje.length; i++) {
    if (i % 1000 === 999) yield;
    const p = pozycje[i];
    const ok = sprawdzPozycje(p, `pozycje[${i}]`, z);
    if (ok && poprzednia && porownajPozycje(poprzednia.p, p) > 0) {
      const q = poprzednia.p;
      z.zle(`pozycje[${i}]`, `zła kolejność: ${opisz(p.n)} (${p.t}, ${p.f}, poziom ${p.lvl}) nie może stać po pozycje[${poprzednia.i}] ${opisz(q.n)} (${q.t}, ${q.f}, poziom ${q.lvl}); pozycje są uporządkowane według t, f (jak zapisane), lvl, a potem n (według jednostek UTF-16)`);
    }
    if (ok) poprzednia = { p, i };
  }
  return wynik;
}

/**
 * The quick look for a catalog that passed `sprawdzKatalog` under the same rules before
 * (one the page stored itself): is it still whole enough for the views, which look up
 * every record's category and area? A damaged store fails it; it is no full check.
 * @param {unknown} obj
 */
export function czyZdatny(obj) {
  if (!czyObiekt(obj) || !czyObiekt(obj.meta) || !Array.isArray(obj.pozycje) || obj.pozycje.length === 0) return false;
  return obj.pozycje.every((/** @type {any} */ p) => czyObiekt(p) && typeof p.n === 'string' && p.n.length <= GRANICE.nazwa
    && KATEGORIE.includes(p.t) && OBSZARY.includes(p.f) && Number.isSafeInteger(p.lvl)
    && w(p.sek) && w(p.pd) && w(p.cena) && w(p.plon));
}
/** @param {unknown} v */
const w = (v) => typeof v === 'number' && v >= 0 && v <= GRANICE.liczba;

/**
 * @param {unknown} meta
 * @param {Zglaszanie} z
 */
function sprawdzMeta(meta, z) {
  if (!czyObiekt(meta)) { z.zle('meta', `musi być obiektem, a jest ${opisz(meta)}`); return; }
  const m = meta;
  for (const k of Object.keys(m)) if (!KLUCZE_META.includes(k)) z.zle(`meta.${klucz(k)}`, 'nieznany klucz (dozwolone tylko klient, katalog, zrodlo)');
  for (const k of KLUCZE_META) if (!(k in m)) z.zle(`meta.${k}`, 'brakuje');
  if ('klient' in m && !(Number.isSafeInteger(m.klient) && m.klient >= 0)) {
    z.zle('meta.klient', `musi być liczbą całkowitą nie mniejszą niż 0, a jest ${opisz(m.klient)}`);
  }
  if ('katalog' in m) {
    const d = typeof m.katalog === 'string' && m.katalog.length <= GRANICE.meta ? WZOR_DATY.exec(m.katalog) : null;
    const [r, mies, dz, g, min, s] = d ? d.slice(1).map(Number) : [];
    // setUTCFullYear, as Date.UTC reads the years 0 to 99 as 1900 to 1999: the year 0000
    // is taken as the (proleptic Gregorian, leap) year it writes, 29 February included.
    const data = d ? new Date(Date.UTC(2000, 0, 1)) : null;
    data?.setUTCFullYear(r, mies - 1, dz);
    if (!d || !data || data.getUTCMonth() !== mies - 1 || data.getUTCDate() !== dz || g > 23 || min > 59 || s > 59) {
      z.zle('meta.katalog', `musi być datą i godziną w postaci "RRRR.MM.DD.gg.mm.ss", a jest ${opisz(m.katalog)}`);
    }
  }
  if ('zrodlo' in m) {
    if (typeof m.zrodlo === 'string' && m.zrodlo.length > GRANICE.meta) z.zle('meta.zrodlo', `ma ${m.zrodlo.length} znaków, a może mieć najwyżej ${GRANICE.meta}`);
    else if (!(typeof m.zrodlo === 'string' && m.zrodlo.trim() !== '')) z.zle('meta.zrodlo', `musi być niepustym tekstem, a jest ${opisz(m.zrodlo)}`);
    else if (wadaNazwy(m.zrodlo, GRANICE.meta)) z.zle('meta.zrodlo', `${wadaNazwy(m.zrodlo, GRANICE.meta)}, a jest ${opisz(m.zrodlo)}`);
  }
}

// Both refuse a number beyond the hard bound as firmly as one of the wrong kind.
/** @param {unknown} v @param {number} od @returns {v is number} */
const calkowita = (v, od) => Number.isSafeInteger(v) && /** @type {number} */ (v) >= od && /** @type {number} */ (v) <= GRANICE.liczba;
/** @param {unknown} v @param {number} od @returns {v is number} */
const liczba = (v, od) => typeof v === 'number' && v >= od && v <= GRANICE.liczba;
/** A number beyond the hard bound (infinity too): what to say, or '' for any other value. @param {unknown} v */
const zaDuza = (v) => (typeof v === 'number' && v > GRANICE.liczba ? `może wynosić najwyżej ${GRANICE.liczba.toLocaleString('pl-PL')}, a jest ${v}` : '');

/**
 * Checks one record; true when its sort fields are sound enough to check the order.
 * @param {unknown} surowa
 * @param {string} sc
 * @param {Zglaszanie} z
 * @returns {boolean}
 */
function sprawdzPozycje(surowa, sc, z) {
  const { zle, uwaga } = z;
  if (!czyObiekt(surowa)) { zle(sc, `musi być obiektem, a jest ${opisz(surowa)}`); return false; }
  const p = surowa;
  for (const k of Object.keys(p)) {
    if (k === 'wlasna') zle(`${sc}.wlasna`, 'nigdy nie jest zapisywane w katalogu (oznacza własne rośliny eventowe gracza)');
    else if (!ZNANE.has(k)) zle(`${sc}.${klucz(k)}`, 'nieznany klucz');
    else if (p[k] === null && k !== 'id') zle(`${sc}.${k}`, 'null jest niedozwolone (pomiń klucz, gdy nie dotyczy)');
  }
  for (const k of WYMAGANE) if (!(k in p)) zle(`${sc}.${k}`, 'brakuje');
  const ma = (/** @type {string} */ k) => k in p && p[k] !== null;
  const pole = (/** @type {string} */ k, /** @type {string} */ co) => zle(`${sc}.${k}`, `${co}, a jest ${opisz(p[k])}`);
  const ponad = (/** @type {string} */ k, /** @type {string} */ co) => uwaga(`${sc}.${k}`, `${opisz(p[k])} ${co}`);

  let sortOk = true;
  if (ma('n')) {
    const n = p.n;
    if (typeof n !== 'string') { pole('n', 'musi być tekstem'); sortOk = false; }
    else if (n.length > GRANICE.nazwa) pole('n', `może mieć najwyżej ${GRANICE.nazwa} znaków (ma ${n.length})`);
    else {
      const dl = [...n].length;
      if (dl < 2) pole('n', `musi mieć co najmniej 2 znaki (ma ${dl})`);
      else if (!WZOR_NAZWY.test(n)) pole('n', 'może zawierać tylko litery, cyfry, spacje oraz : + - – „ ” . ( ) ’');
      else if (!/^\P{L}*\p{Lu}/u.test(n)) pole('n', 'musi zaczynać się wielką literą');
      else if (n !== n.trim() || n.includes('  ')) pole('n', 'nie może zaczynać się ani kończyć spacją ani mieć dwóch spacji z rzędu');
      else if (dl > MAX_NAZWA) uwaga(`${sc}.n`, `ma ${dl} znaków, dłuższa niż każda nazwa w dzisiejszej grze (${MAX_NAZWA})`);
    }
  } else sortOk = false;
  const t = p.t, f = p.f;
  const tOk = KATEGORIE.includes(t), fOk = OBSZARY.includes(f);
  if (ma('t') && !tOk) pole('t', `musi być jednym z: ${KATEGORIE.join(', ')}`);
  if (ma('f') && !fOk) pole('f', `musi być jednym z: ${OBSZARY.join(', ')}`);
  if (!tOk || !fOk) sortOk = false;
  if ('id' in p && p.id !== null) {
    if (typeof p.id === 'string' && p.id.length > GRANICE.id) pole('id', `może mieć najwyżej ${GRANICE.id} znaków (ma ${p.id.length})`);
    else if (!(typeof p.id === 'string' && WZOR_ID.test(p.id))) pole('id', 'musi być null albo co najmniej 3 literami ASCII, cyframi i _');
    else if (p.id.length > MAX_ID) ponad('id', `ma ${p.id.length} znaków, więcej niż każdy identyfikator dzisiejszej gry (${MAX_ID})`);
  }
  if (ma('pd')) {
    if (zaDuza(p.pd)) zle(`${sc}.pd`, zaDuza(p.pd));
    else if (!liczba(p.pd, 0)) pole('pd', 'musi być liczbą nie mniejszą niż 0');
    else if (p.pd > MAX_PD) ponad('pd', `przekracza ${MAX_PD}, najwyższe doświadczenie w dzisiejszej grze`);
  }
  if (ma('plon')) {
    if (zaDuza(p.plon)) zle(`${sc}.plon`, zaDuza(p.plon));
    else if (!calkowita(p.plon, 1)) pole('plon', 'musi być liczbą całkowitą od 1 wzwyż');
    else if (t === 'uprawy' && p.plon !== 5) pole('plon', 'musi wynosić 5 dla uprawy (zbiór z pola 2x2)');
    else if ((t === 'fabryki' || t === 'mlyn') && p.plon !== 1) pole('plon', `musi wynosić 1 dla kategorii ${t}`);
    else if (t === 'zagrody' && p.plon > MAX_PLON_ZAGRODY) ponad('plon', `przekracza ${MAX_PLON_ZAGRODY}, najwyższy plon zagrody w dzisiejszej grze`);
    else if (p.plon > MAX_PLON) ponad('plon', `przekracza ${MAX_PLON}, najwyższy plon w dzisiejszej grze`);
  }
  if (ma('sek')) {
    if (zaDuza(p.sek)) zle(`${sc}.sek`, zaDuza(p.sek));
    else if (!calkowita(p.sek, 0)) pole('sek', 'musi być całkowitą liczbą sekund od 0 wzwyż');
    else if (p.sek > MAX_SEK) ponad('sek', `przekracza ${MAX_SEK} s, najdłuższy czas w dzisiejszej grze`);
  }
  if (ma('cena')) {
    if (zaDuza(p.cena)) zle(`${sc}.cena`, zaDuza(p.cena));
    else if (!liczba(p.cena, 0)) pole('cena', 'musi być liczbą nie mniejszą niż 0');
    else if (p.cena > MAX_CENA) ponad('cena', `przekracza ${MAX_CENA}, najwyższą wartość w dzisiejszej grze`);
  }
  if (t === 'mlyn') {
    if (liczba(p.pd, 0) && p.pd !== 0) pole('pd', 'musi wynosić 0 dla paszy z młyna');
    if (liczba(p.cena, 0) && p.cena !== 0) pole('cena', 'musi wynosić 0 dla paszy z młyna');
  }

  if (ma('lvl')) {
    if (zaDuza(p.lvl)) { zle(`${sc}.lvl`, zaDuza(p.lvl)); sortOk = false; }
    else if (!Number.isSafeInteger(p.lvl)) { pole('lvl', 'musi być liczbą całkowitą'); sortOk = false; }
    else if (p.lvl < 0) pole('lvl', 'musi być liczbą od 0 wzwyż');
    else if (fOk) {
      const max = MAX_LVL[f];
      if (f === 'pelnia' && p.lvl !== 3) ponad('lvl', 'na pelnia: w dzisiejszej grze każda taka pozycja ma poziom 3');
      else if (p.lvl > max) ponad('lvl', `przekracza ${max}, najwyższy poziom na ${f} w dzisiejszej grze`);
      else if (f === 'bahama' && !ma('evt') && p.lvl > 3) ponad('lvl', 'na bahama: w dzisiejszej grze pozycje nieeventowe mają tam poziom 0 do 3');
    }
    const bezPoziomu = ma('ban') || ma('swi') || p.lvlZ === 'brak';
    if (p.lvl === 0 && !bezPoziomu) pole('lvl', 'może wynosić 0 tylko przy ban, swi albo lvlZ "brak" (pozycja bez poziomu musi mówić dlaczego)');
    if (p.lvl !== 0 && Number.isSafeInteger(p.lvl) && bezPoziomu) {
      const dlaczego = ma('ban') ? 'ban' : ma('swi') ? 'swi' : 'lvlZ "brak"';
      pole('lvl', `musi wynosić 0 przy ${dlaczego}`);
    }
  } else sortOk = false;

  if (ma('pole')) {
    if (!['1x1', '2x2', '2x1'].includes(p.pole)) pole('pole', 'musi być jednym z: 1x1, 2x2, 2x1');
    else if (t === 'uprawy' && p.pole !== '1x1') pole('pole', 'musi wynosić 1x1 dla uprawy');
  }
  if (tOk && ['uprawy', 'drzewa', 'zagrody'].includes(t) && !('pole' in p)) zle(`${sc}.pole`, `brakuje (ma je każda pozycja kategorii ${t})`);
  if ((t === 'fabryki' || t === 'mlyn') && ma('pole')) pole('pole', `nie dotyczy kategorii ${t}`);
  if (ma('evt') && p.evt !== 1) pole('evt', 'musi wynosić 1 (przy innych pozycjach pomiń klucz)');
  if (ma('odm')) {
    if (p.odm === 'zwykla') pole('odm', '"zwykla" nigdy nie jest zapisywana (pomiń klucz)');
    else if (typeof p.odm !== 'string' || !Object.hasOwn(ODMIANY, p.odm)) pole('odm', 'musi być jednym z: kolorowa, neonowa, specjalna');
    else if (tOk && !ODMIANY[p.odm].includes(t)) pole('odm', `nie występuje w kategorii ${t}`);
  }
  if (ma('xl')) sprawdzWarianty(p, sc, z);
  if (ma('lvlZ') && !['brak', 'agrolik'].includes(p.lvlZ)) pole('lvlZ', 'musi być "brak" albo "agrolik"');
  if (ma('pok')) {
    if (zaDuza(p.pok)) zle(`${sc}.pok`, zaDuza(p.pok));
    else if (!calkowita(p.pok, 1)) pole('pok', 'musi być liczbą całkowitą od 1 wzwyż');
    else if (p.pok > MAX_POK) ponad('pok', `przekracza ${MAX_POK}, najwyższy numer pomieszczenia w dzisiejszej grze`);
  }
  if (ma('ban')) {
    if (zaDuza(p.ban)) zle(`${sc}.ban`, zaDuza(p.ban));
    else if (!calkowita(p.ban, 0)) pole('ban', 'musi być liczbą całkowitą od 0 wzwyż');
    else if (p.ban > MAX_BAN) ponad('ban', `przekracza ${MAX_BAN}, najwięcej bananów w dzisiejszej grze`);
  }
  if (ma('pok') !== ma('ban')) zle(`${sc}.${ma('pok') ? 'ban' : 'pok'}`, 'brakuje (pok i ban występują razem)');
  if ((ma('pok') || ma('ban')) && fOk && f !== 'bahama') zle(`${sc}.${ma('ban') ? 'ban' : 'pok'}`, `dotyczy tylko bahama, nie ${f}`);
  if (ma('sklad')) sprawdzSklad(p, sc, z);
  if (ma('swi')) {
    const [rz, nr, ...reszta] = typeof p.swi === 'string' && p.swi.length <= GRANICE.swi ? p.swi.split('/') : [];
    if (typeof p.swi !== 'string' || rz === undefined || reszta.length > 0 || !WZOR_RZYMSKA.test(rz) || (nr !== undefined && !/^\d+$/.test(nr))) {
      pole('swi', 'musi być liczbą rzymską, po której może stać / i liczba całkowita');
    } else if (tOk && fOk && (t !== 'fabryki' || f !== 'bahama')) pole('swi', 'dotyczy tylko fabryk na bahama');
  }
  if (ma('sekZ') && p.sekZ !== 'brak') pole('sekZ', 'musi być "brak"');
  // The card tells a missing time only of a mill feed ("… tej paszy"); any other item
  // without its time is a broken record.
  else if (ma('sekZ') && tOk && t !== 'mlyn') pole('sekZ', `dotyczy tylko pasz z młyna, nie kategorii ${t}`);
  if (calkowita(p.sek, 0)) {
    if (p.sek === 0 && p.sekZ !== 'brak') pole('sek', 'może wynosić 0 tylko przy sekZ "brak"');
    if (p.sek !== 0 && ma('sekZ')) pole('sek', 'musi wynosić 0 przy sekZ "brak"');
  }
  if (ma('sprawdz') && typeof p.sprawdz !== 'boolean') pole('sprawdz', 'musi być true albo false');
  return sortOk;
}

/**
 * @param {Record<string, any>} p
 * @param {string} sc
 * @param {Zglaszanie} z
 */
function sprawdzWarianty(p, sc, { zle, uwaga }) {
  if (p.t !== 'drzewa') zle(`${sc}.xl`, `warianty rozmiaru mają tylko drzewa, nie ${opisz(p.t)}`);
  if (!czyObiekt(p.xl)) { zle(`${sc}.xl`, `musi być obiektem, a jest ${opisz(p.xl)}`); return; }
  const klucze = Object.keys(p.xl);
  if (klucze.length === 0) zle(`${sc}.xl`, 'nie zawiera żadnego wariantu (pomiń klucz)');
  for (const k of klucze) {
    const sw = `${sc}.xl["${klucz(k)}"]`;
    if (k !== '1' && k !== '2') { zle(sw, 'nieznany wariant (tylko "1" dla XL i "2" dla XXL)'); continue; }
    const w = p.xl[k];
    if (!czyObiekt(w)) { zle(sw, `musi być obiektem, a jest ${opisz(w)}`); continue; }
    for (const kk of Object.keys(w)) if (!KLUCZE_WARIANTU.includes(kk)) zle(`${sw}.${klucz(kk)}`, 'nieznany klucz (wariant ma dokładnie pd, plon, sek, cena)');
    for (const kk of KLUCZE_WARIANTU) if (!(kk in w)) zle(`${sw}.${kk}`, 'brakuje');
    if ('pd' in w) {
      if (zaDuza(w.pd)) zle(`${sw}.pd`, zaDuza(w.pd));
      else if (!liczba(w.pd, 0)) zle(`${sw}.pd`, `musi być liczbą nie mniejszą niż 0, a jest ${opisz(w.pd)}`);
      else if (w.pd > MAX_PD) uwaga(`${sw}.pd`, `${w.pd} przekracza ${MAX_PD}, najwyższe doświadczenie w dzisiejszej grze`);
    }
    if ('plon' in w) {
      if (zaDuza(w.plon)) zle(`${sw}.plon`, zaDuza(w.plon));
      else if (!calkowita(w.plon, 1)) zle(`${sw}.plon`, `musi być liczbą całkowitą od 1 wzwyż, a jest ${opisz(w.plon)}`);
      else if (w.plon > MAX_PLON) uwaga(`${sw}.plon`, `${w.plon} przekracza ${MAX_PLON}, najwyższy plon w dzisiejszej grze`);
    }
    if ('sek' in w) {
      if (zaDuza(w.sek)) zle(`${sw}.sek`, zaDuza(w.sek));
      else if (!calkowita(w.sek, 1)) zle(`${sw}.sek`, `musi być całkowitą liczbą sekund od 1 wzwyż, a jest ${opisz(w.sek)}`);
      else if (w.sek > MAX_SEK) uwaga(`${sw}.sek`, `${w.sek} przekracza ${MAX_SEK} s, najdłuższy czas w dzisiejszej grze`);
    }
    if ('cena' in w) {
      if (zaDuza(w.cena)) zle(`${sw}.cena`, zaDuza(w.cena));
      else if (!liczba(w.cena, 0)) zle(`${sw}.cena`, `musi być liczbą nie mniejszą niż 0, a jest ${opisz(w.cena)}`);
      else if (w.cena > MAX_CENA) uwaga(`${sw}.cena`, `${w.cena} przekracza ${MAX_CENA}, najwyższą wartość w dzisiejszej grze`);
    }
  }
}

/**
 * @param {Record<string, any>} p
 * @param {string} sc
 * @param {Zglaszanie} z
 */
function sprawdzSklad(p, sc, { zle, uwaga }) {
  if (p.t !== 'mlyn') zle(`${sc}.sklad`, `składniki mają tylko pasze z młyna, nie ${opisz(p.t)}`);
  if (!Array.isArray(p.sklad)) { zle(`${sc}.sklad`, `musi być tablicą, a jest ${opisz(p.sklad)}`); return; }
  if (p.sklad.length === 0) zle(`${sc}.sklad`, 'nie zawiera żadnego składnika (pomiń klucz)');
  else if (p.sklad.length > GRANICE.skladniki) { zle(`${sc}.sklad`, `może mieć najwyżej ${GRANICE.skladniki} składników (ma ${p.sklad.length})`); return; }
  else if (p.sklad.length < 2 || p.sklad.length > 3) uwaga(`${sc}.sklad`, `ma ${p.sklad.length} składników; w dzisiejszej grze pasza ma 2 albo 3`);
  p.sklad.forEach((/** @type {unknown} */ s, /** @type {number} */ j) => {
    const ss = `${sc}.sklad[${j}]`;
    if (!czyObiekt(s)) { zle(ss, `musi być obiektem z n i ile, a jest ${opisz(s)}`); return; }
    for (const k of Object.keys(s)) if (k !== 'n' && k !== 'ile') zle(`${ss}.${klucz(k)}`, 'nieznany klucz (tylko n i ile)');
    if (typeof s.n === 'string' && s.n.length > GRANICE.nazwa) zle(`${ss}.n`, `może mieć najwyżej ${GRANICE.nazwa} znaków (ma ${s.n.length})`);
    else if (!(typeof s.n === 'string' && s.n.trim() === s.n && s.n !== '')) {
      zle(`${ss}.n`, `musi być niepustym tekstem bez spacji na brzegach, a jest ${opisz(s.n)}`);
    } else if (wadaNazwy(s.n, GRANICE.nazwa)) zle(`${ss}.n`, `${wadaNazwy(s.n, GRANICE.nazwa)}, a jest ${opisz(s.n)}`);
    if (zaDuza(s.ile)) zle(`${ss}.ile`, zaDuza(s.ile));
    else if (!calkowita(s.ile, 1)) zle(`${ss}.ile`, `musi być liczbą całkowitą od 1 wzwyż, a jest ${opisz(s.ile)}`);
    else if (s.ile > MAX_ILE) uwaga(`${ss}.ile`, `${s.ile} przekracza ${MAX_ILE}, najwięcej sztuk składnika w dzisiejszej grze`);
  });
}

/**
 * The first few problems, one per line, for a person to read, and how many more there are.
 * @param {string[]} problemy
 * @param {number} [ile] how many to show
 * @param {number} [wszystkich] how many there are (more than the list holds when only counted)
 */
export function opiszProblemy(problemy, ile = 5, wszystkich = problemy.length) {
  const linie = problemy.slice(0, ile);
  if (wszystkich > linie.length) linie.push(`… i ${liczebnik(wszystkich - linie.length, 'kolejny', 'kolejne', 'kolejnych')}`);
  return linie.join('\n');
}
