// Exports: SCIEZKA_KATALOGU, wczytajKatalog(sciezka), sprawdzKatalog(obj), porownajPozycje(a, b) — build-time reading and checking of the catalog.
//
// The page trusts its catalog completely (the views look labels up and never guard), so
// every rule the page relies on is checked here, once, when the page is built. A bad
// catalog stops the build with the file, the record, the field and what is wrong.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

export const SCIEZKA_KATALOGU = resolve(import.meta.dirname, '../../assets/catalog/katalog.json');

const KATEGORIE = ['uprawy', 'drzewa', 'zagrody', 'fabryki', 'mlyn'];
const OBSZARY = ['glowna', 'bahama', 'mroczna', 'pelnia'];
const KLUCZE_META = ['klient', 'katalog', 'zrodlo'];
const WYMAGANE = ['n', 't', 'f', 'id', 'pd', 'plon', 'sek', 'cena', 'lvl'];
const OPCJONALNE = ['pole', 'evt', 'odm', 'xl', 'lvlZ', 'pok', 'ban', 'sklad', 'swi', 'sekZ', 'sprawdz'];
const ZNANE = new Set([...WYMAGANE, ...OPCJONALNE]);
const KLUCZE_WARIANTU = ['pd', 'plon', 'sek', 'cena'];

const MAX_PD = 5000;
const MAX_SEK = 1260000;
const MAX_CENA = 51696;
/** Highest level per stored area; 'pelnia' records all sit at level 3. */
const MAX_LVL = { glowna: 300, mroczna: 56, bahama: 66, pelnia: 3 };
/** Where each variety may occur. */
const ODMIANY = { kolorowa: ['zagrody', 'fabryki'], neonowa: ['zagrody'], specjalna: ['fabryki'] };

const WZOR_ID = /^[A-Za-z0-9_]{3,38}$/;
// Letters of any script, digits, space and the punctuation the game's names use.
const WZOR_NAZWY = /^[\p{L}\p{Nd} :+\-–„”.()’]+$/u;
const WZOR_RZYMSKA = /^(?=[IVXLCDM])M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$/;
const WZOR_DATY = /^(\d{4})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2})\.(\d{2})$/;

/** @param {unknown} v */
const czyObiekt = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);
/** @param {unknown} v */
const opisz = (v) => (typeof v === 'string' ? JSON.stringify(v) : Array.isArray(v) ? 'an array' : v === null ? 'null' : typeof v === 'object' ? 'an object' : String(v));

/**
 * Catalog order: category, area as stored, level, name by UTF-16 code units.
 * @param {{t: string, f: string, lvl: number, n: string}} a
 * @param {{t: string, f: string, lvl: number, n: string}} b
 * @returns {number}
 */
export function porownajPozycje(a, b) {
  if (a.t !== b.t) return a.t < b.t ? -1 : 1;
  if (a.f !== b.f) return a.f < b.f ? -1 : 1;
  if (a.lvl !== b.lvl) return a.lvl - b.lvl;
  if (a.n !== b.n) return a.n < b.n ? -1 : 1;
  return 0;
}

/**
 * Every problem of a parsed catalog, each as "path: what is wrong"; empty when sound.
 * @param {unknown} obj
 * @returns {string[]}
 */
export function sprawdzKatalog(obj) {
  /** @type {string[]} */
  const bledy = [];
  const zle = (/** @type {string} */ gdzie, /** @type {string} */ co) => { bledy.push(`${gdzie}: ${co}`); };

  if (!czyObiekt(obj)) {
    zle('(top)', 'must be an object with the members meta and pozycje');
    return bledy;
  }
  const gora = /** @type {Record<string, unknown>} */ (obj);
  for (const k of Object.keys(gora)) if (k !== 'meta' && k !== 'pozycje') zle(k, 'unknown member (only meta and pozycje)');
  if (!('meta' in gora)) zle('meta', 'missing');
  else sprawdzMeta(gora.meta, zle);
  if (!('pozycje' in gora)) { zle('pozycje', 'missing'); return bledy; }
  const klucze = Object.keys(gora);
  if (klucze.indexOf('meta') > klucze.indexOf('pozycje') && klucze.includes('meta')) zle('meta', 'must come before pozycje');

  const pozycje = gora.pozycje;
  if (!Array.isArray(pozycje)) { zle('pozycje', `must be an array, not ${opisz(pozycje)}`); return bledy; }
  if (pozycje.length === 0) zle('pozycje', 'holds no record');

  /** @type {any} */
  let poprzednia = null;
  pozycje.forEach((p, i) => {
    const ok = sprawdzPozycje(p, `pozycje[${i}]`, zle);
    if (ok && poprzednia && porownajPozycje(poprzednia.p, p) > 0) {
      zle(`pozycje[${i}]`, `out of order: ${JSON.stringify(p.n)} (${p.t}, ${p.f}, level ${p.lvl}) must not follow pozycje[${poprzednia.i}] ${JSON.stringify(poprzednia.p.n)} (${poprzednia.p.t}, ${poprzednia.p.f}, level ${poprzednia.p.lvl}); records are sorted by t, f as stored, lvl, then n by UTF-16 code units`);
    }
    if (ok) poprzednia = { p, i };
  });
  return bledy;
}

/**
 * @param {unknown} meta
 * @param {(gdzie: string, co: string) => void} zle
 */
function sprawdzMeta(meta, zle) {
  if (!czyObiekt(meta)) { zle('meta', `must be an object, not ${opisz(meta)}`); return; }
  const m = /** @type {Record<string, unknown>} */ (meta);
  for (const k of Object.keys(m)) if (!KLUCZE_META.includes(k)) zle(`meta.${k}`, 'unknown key (only klient, katalog, zrodlo)');
  for (const k of KLUCZE_META) if (!(k in m)) zle(`meta.${k}`, 'missing');
  if ('klient' in m && !(Number.isSafeInteger(m.klient) && /** @type {number} */ (m.klient) >= 0)) {
    zle('meta.klient', `must be a whole number of at least 0, not ${opisz(m.klient)}`);
  }
  if ('katalog' in m) {
    const d = typeof m.katalog === 'string' ? WZOR_DATY.exec(m.katalog) : null;
    const [r, mies, dz, g, min, s] = d ? d.slice(1).map(Number) : [];
    const data = d ? new Date(Date.UTC(r, mies - 1, dz, g, min, s)) : null;
    if (!d || !data || data.getUTCMonth() !== mies - 1 || data.getUTCDate() !== dz || g > 23 || min > 59 || s > 59) {
      zle('meta.katalog', `must be a date and time as "YYYY.MM.DD.hh.mm.ss", not ${opisz(m.katalog)}`);
    }
  }
  if ('zrodlo' in m && !(typeof m.zrodlo === 'string' && m.zrodlo.trim() !== '')) {
    zle('meta.zrodlo', `must be a non-empty text, not ${opisz(m.zrodlo)}`);
  }
}

/**
 * @param {unknown} v
 * @param {number} od
 * @param {number} do_
 */
const calkowita = (v, od, do_) => Number.isSafeInteger(v) && /** @type {number} */ (v) >= od && /** @type {number} */ (v) <= do_;
/**
 * @param {unknown} v
 * @param {number} od
 * @param {number} do_
 */
const liczba = (v, od, do_) => typeof v === 'number' && Number.isFinite(v) && v >= od && v <= do_;

/**
 * Checks one record; true when its sort fields are sound enough to check the order.
 * @param {unknown} surowa
 * @param {string} sc
 * @param {(gdzie: string, co: string) => void} zle
 * @returns {boolean}
 */
function sprawdzPozycje(surowa, sc, zle) {
  if (!czyObiekt(surowa)) { zle(sc, `must be an object, not ${opisz(surowa)}`); return false; }
  const p = /** @type {Record<string, any>} */ (surowa);
  for (const k of Object.keys(p)) {
    if (k === 'wlasna') zle(`${sc}.wlasna`, 'is never stored in the catalog (it marks the user\'s own event plants)');
    else if (!ZNANE.has(k)) zle(`${sc}.${k}`, 'unknown key');
    else if (p[k] === null && k !== 'id') zle(`${sc}.${k}`, 'null is not allowed (leave the key out when it does not apply)');
  }
  for (const k of WYMAGANE) if (!(k in p)) zle(`${sc}.${k}`, 'missing');
  const ma = (/** @type {string} */ k) => k in p && p[k] !== null;
  const pole = (/** @type {string} */ k, /** @type {string} */ co) => zle(`${sc}.${k}`, `${co}, not ${opisz(p[k])}`);

  let sortOk = true;
  if (ma('n')) {
    const n = p.n;
    if (typeof n !== 'string') { pole('n', 'must be a text'); sortOk = false; }
    else {
      const dl = [...n].length;
      if (dl < 2 || dl > 52) pole('n', `must be 2 to 52 characters long (is ${dl})`);
      else if (!WZOR_NAZWY.test(n)) pole('n', 'may hold only letters, digits, spaces and : + - – „ ” . ( ) ’');
      else if (!/^\P{L}*\p{Lu}/u.test(n)) pole('n', 'must have a capital first letter');
      else if (n !== n.trim() || n.includes('  ')) pole('n', 'must not begin or end with a space or hold two spaces in a row');
    }
  } else sortOk = false;
  const t = p.t, f = p.f;
  const tOk = KATEGORIE.includes(t), fOk = OBSZARY.includes(f);
  if (ma('t') && !tOk) pole('t', `must be one of ${KATEGORIE.join(', ')}`);
  if (ma('f') && !fOk) pole('f', `must be one of ${OBSZARY.join(', ')}`);
  if (!tOk || !fOk) sortOk = false;
  if ('id' in p && p.id !== null && !(typeof p.id === 'string' && WZOR_ID.test(p.id))) {
    pole('id', 'must be null or 3 to 38 ASCII letters, digits and _');
  }
  if (ma('pd') && !liczba(p.pd, 0, MAX_PD)) pole('pd', `must be a number from 0 to ${MAX_PD}`);
  if (ma('plon')) {
    if (!calkowita(p.plon, 1, 10)) pole('plon', 'must be a whole number from 1 to 10');
    else if (t === 'uprawy' && p.plon !== 5) pole('plon', 'must be 5 on a crop (the harvest of a 2x2 field)');
    else if ((t === 'fabryki' || t === 'mlyn') && p.plon !== 1) pole('plon', `must be 1 on ${t}`);
    else if (t === 'zagrody' && p.plon > 4) pole('plon', 'must be 1 to 4 on a pen');
  }
  if (ma('sek') && !calkowita(p.sek, 0, MAX_SEK)) pole('sek', `must be a whole number of seconds from 0 to ${MAX_SEK}`);
  if (ma('cena') && !liczba(p.cena, 0, MAX_CENA)) pole('cena', `must be a number from 0 to ${MAX_CENA}`);
  if (t === 'mlyn') {
    if (liczba(p.pd, 0, MAX_PD) && p.pd !== 0) pole('pd', 'must be 0 on a mill feed');
    if (liczba(p.cena, 0, MAX_CENA) && p.cena !== 0) pole('cena', 'must be 0 on a mill feed');
  }

  if (ma('lvl')) {
    if (!Number.isSafeInteger(p.lvl)) { pole('lvl', 'must be a whole number'); sortOk = false; }
    else if (fOk) {
      const max = MAX_LVL[/** @type {keyof typeof MAX_LVL} */ (f)];
      if (f === 'pelnia' && p.lvl !== 3) pole('lvl', 'must be 3 on every pelnia record');
      else if (p.lvl < 0 || p.lvl > max) pole('lvl', `must be 0 to ${max} on ${f}`);
      else if (f === 'bahama' && !ma('evt') && p.lvl > 3) pole('lvl', 'must be 0 to 3 on a bahama item that is not an event item');
    }
    const bezPoziomu = ma('ban') || ma('swi') || p.lvlZ === 'brak';
    if (p.lvl === 0 && !bezPoziomu) pole('lvl', 'may be 0 only on a record with ban, swi or lvlZ "brak" (a record with no level must say why)');
    if (p.lvl !== 0 && Number.isSafeInteger(p.lvl) && bezPoziomu) {
      const dlaczego = ma('ban') ? 'ban' : ma('swi') ? 'swi' : 'lvlZ "brak"';
      pole('lvl', `must be 0 on a record with ${dlaczego}`);
    }
  } else sortOk = false;

  if (ma('pole')) {
    if (!['1x1', '2x2', '2x1'].includes(p.pole)) pole('pole', 'must be one of 1x1, 2x2, 2x1');
    else if (t === 'uprawy' && p.pole !== '1x1') pole('pole', 'must be 1x1 on a crop');
  }
  if (tOk && ['uprawy', 'drzewa', 'zagrody'].includes(t) && !('pole' in p)) zle(`${sc}.pole`, `missing (every ${t} record has one)`);
  if ((t === 'fabryki' || t === 'mlyn') && ma('pole')) pole('pole', `does not apply to ${t}`);
  if (ma('evt') && p.evt !== 1) pole('evt', 'must be 1 (leave the key out on other items)');
  if (ma('odm')) {
    if (p.odm === 'zwykla') pole('odm', '"zwykla" is never stored (leave the key out)');
    else if (!Object.hasOwn(ODMIANY, p.odm)) pole('odm', 'must be one of kolorowa, neonowa, specjalna');
    else if (tOk && !ODMIANY[/** @type {keyof typeof ODMIANY} */ (p.odm)].includes(t)) pole('odm', `does not occur on ${t}`);
  }
  if (ma('xl')) sprawdzWarianty(p, sc, zle);
  if (ma('lvlZ') && !['brak', 'agrolik'].includes(p.lvlZ)) pole('lvlZ', 'must be "brak" or "agrolik"');
  if (ma('pok') && !calkowita(p.pok, 1, 4)) pole('pok', 'must be a whole number from 1 to 4');
  if (ma('ban') && !calkowita(p.ban, 0, 12)) pole('ban', 'must be a whole number from 0 to 12');
  if (ma('pok') !== ma('ban')) zle(`${sc}.${ma('pok') ? 'ban' : 'pok'}`, 'missing (pok and ban come together)');
  if ((ma('pok') || ma('ban')) && fOk && f !== 'bahama') zle(`${sc}.${ma('ban') ? 'ban' : 'pok'}`, `applies only to bahama, not ${f}`);
  if (ma('sklad')) sprawdzSklad(p, sc, zle);
  if (ma('swi')) {
    const [rz, nr, ...reszta] = typeof p.swi === 'string' ? p.swi.split('/') : [];
    if (typeof p.swi !== 'string' || reszta.length > 0 || !WZOR_RZYMSKA.test(rz) || (nr !== undefined && !/^\d+$/.test(nr))) {
      pole('swi', 'must be a Roman numeral, optionally followed by / and a whole number');
    } else if (tOk && fOk && (t !== 'fabryki' || f !== 'bahama')) pole('swi', 'applies only to bahama factories');
  }
  if (ma('sekZ') && p.sekZ !== 'brak') pole('sekZ', 'must be "brak"');
  if (calkowita(p.sek, 0, MAX_SEK)) {
    if (p.sek === 0 && p.sekZ !== 'brak') pole('sek', 'may be 0 only on a record marked sekZ "brak"');
    if (p.sek !== 0 && ma('sekZ')) pole('sek', 'must be 0 on a record marked sekZ "brak"');
  }
  if (ma('sprawdz') && typeof p.sprawdz !== 'boolean') pole('sprawdz', 'must be true or false');
  return sortOk;
}

/**
 * @param {Record<string, any>} p
 * @param {string} sc
 * @param {(gdzie: string, co: string) => void} zle
 */
function sprawdzWarianty(p, sc, zle) {
  if (p.t !== 'drzewa') zle(`${sc}.xl`, `only trees have size variants, not ${opisz(p.t)}`);
  if (!czyObiekt(p.xl)) { zle(`${sc}.xl`, `must be an object, not ${opisz(p.xl)}`); return; }
  const klucze = Object.keys(p.xl);
  if (klucze.length === 0) zle(`${sc}.xl`, 'holds no variant (leave the key out)');
  for (const k of klucze) {
    const sw = `${sc}.xl["${k}"]`;
    if (k !== '1' && k !== '2') { zle(sw, 'unknown variant (only "1" for XL and "2" for XXL)'); continue; }
    const w = p.xl[k];
    if (!czyObiekt(w)) { zle(sw, `must be an object, not ${opisz(w)}`); continue; }
    for (const kk of Object.keys(w)) if (!KLUCZE_WARIANTU.includes(kk)) zle(`${sw}.${kk}`, 'unknown key (a variant holds exactly pd, plon, sek, cena)');
    for (const kk of KLUCZE_WARIANTU) if (!(kk in w)) zle(`${sw}.${kk}`, 'missing');
    if ('pd' in w && !liczba(w.pd, 0, MAX_PD)) zle(`${sw}.pd`, `must be a number from 0 to ${MAX_PD}, not ${opisz(w.pd)}`);
    if ('plon' in w && !calkowita(w.plon, 1, 10)) zle(`${sw}.plon`, `must be a whole number from 1 to 10, not ${opisz(w.plon)}`);
    if ('sek' in w && !calkowita(w.sek, 1, MAX_SEK)) zle(`${sw}.sek`, `must be a whole number of seconds from 1 to ${MAX_SEK}, not ${opisz(w.sek)}`);
    if ('cena' in w && !liczba(w.cena, 0, MAX_CENA)) zle(`${sw}.cena`, `must be a number from 0 to ${MAX_CENA}, not ${opisz(w.cena)}`);
  }
}

/**
 * @param {Record<string, any>} p
 * @param {string} sc
 * @param {(gdzie: string, co: string) => void} zle
 */
function sprawdzSklad(p, sc, zle) {
  if (p.t !== 'mlyn') zle(`${sc}.sklad`, `only mill feeds have ingredients, not ${opisz(p.t)}`);
  if (!Array.isArray(p.sklad)) { zle(`${sc}.sklad`, `must be an array, not ${opisz(p.sklad)}`); return; }
  if (p.sklad.length < 2 || p.sklad.length > 3) zle(`${sc}.sklad`, `must hold 2 or 3 ingredients (holds ${p.sklad.length})`);
  p.sklad.forEach((s, j) => {
    const ss = `${sc}.sklad[${j}]`;
    if (!czyObiekt(s)) { zle(ss, `must be an object with n and ile, not ${opisz(s)}`); return; }
    for (const k of Object.keys(s)) if (k !== 'n' && k !== 'ile') zle(`${ss}.${k}`, 'unknown key (only n and ile)');
    if (!(typeof s.n === 'string' && s.n.trim() === s.n && s.n !== '' && !/\p{Cc}/u.test(s.n))) {
      zle(`${ss}.n`, `must be a non-empty text without surrounding spaces, not ${opisz(s.n)}`);
    }
    if (!calkowita(s.ile, 1, 100)) zle(`${ss}.ile`, `must be a whole number from 1 to 100, not ${opisz(s.ile)}`);
  });
}

/**
 * Reads and checks the catalog the page is built with; throws on the first sign of a
 * bad file, naming the file and every problem found (the first few of many).
 * @param {string} [sciezka] default: AGROLIK_KATALOG, else the shipped catalog
 * @returns {{meta: {klient: number, katalog: string, zrodlo: string}, pozycje: object[]}}
 */
export function wczytajKatalog(sciezka = process.env.AGROLIK_KATALOG || SCIEZKA_KATALOGU) {
  let tekst;
  try {
    tekst = readFileSync(sciezka, 'utf8');
  } catch (e) {
    throw new Error(`${sciezka}: cannot read the catalog: ${/** @type {Error} */ (e).message}`);
  }
  let obj;
  try {
    obj = JSON.parse(tekst);
  } catch (e) {
    throw new Error(`${sciezka}: not valid JSON: ${/** @type {Error} */ (e).message}`);
  }
  const bledy = sprawdzKatalog(obj);
  if (bledy.length > 0) {
    const POKAZ = 20;
    const linie = bledy.slice(0, POKAZ).map((b) => `${sciezka}: ${b}`);
    if (bledy.length > POKAZ) linie.push(`${sciezka}: … and ${bledy.length - POKAZ} more problems`);
    throw new Error(linie.join('\n'));
  }
  return obj;
}
