// Firing due alarms once across every tab of the page.
//
// Tabs share one settings record, but each reads it through its own copy of local
// storage, which the engine brings up to date asynchronously (tabs are separate
// processes). Two tabs whose tickers find the same alarm due at nearly the same moment
// can both read "not fired" and both signal it. Web Locks, the engines' own mutual
// exclusion across the tabs of one origin, close that:
// - a tab that finds alarms due takes one exclusive lock for the whole step: it reads
//   the stored record again inside it (taking in the marks other tabs stored), marks
//   what is still due, stores the marks in one write, lets go, and only then signals;
// - the lock alone is not enough, because the next holder may still read the record as
//   it was before the last holder's write (measured: several firings in a hundred
//   still came twice in Chromium). So each alarm is also claimed by a lock of its own,
//   asked for only if no one holds it and then held for the tab's life: the engine's
//   lock manager, which all tabs ask directly, grants it to one tab only. A tab whose
//   claim is refused marks the alarm as fired and stays silent. A restart lets go of
//   the claims; by then the mark is stored, or, where it could not be, the alarm fires
//   at the next start as it always did.
//
// Where the engine has no Web Locks (an older engine, a page that is not a secure
// context) or refuses the request, a tab does the step at once, as the page always did:
// reads the stored record, marks, stores and signals in one go. Tabs then fire once as
// long as each has heard of the other's write before its own tick: practically always,
// not always.

import { doOdpalenia, odpalZalegle } from './terminy.js';

/** @typedef {import('../typy.js').Alarm} Alarm */

export const NAZWA_ZAMKA = 'agrolik-alarmy';

/** @param {Alarm} a the name of the lock that claims this alarm's firing */
export function nazwaRoszczenia(a) {
  return `agrolik-alarm:${a.koniec}:${a.nazwa}`;
}

/**
 * What firing needs from the page, handed in so that the rule can be run in node.
 * @typedef {object} Zaleznosci
 * @property {Pick<LockManager, 'request'>|null|undefined} zamki the engine's `navigator.locks`
 * @property {() => Alarm[]} alarmy the page's list as it is now (taking in another tab's
 *   save replaces it)
 * @property {() => number} teraz
 * @property {() => void} dociagnij takes in what another tab stored, writes nothing
 * @property {() => void} zapisz stores the page's values
 * @property {(a: Alarm) => void} odpal signals one alarm; never throws
 */

/**
 * Claims the firing of one alarm for this tab, for as long as the tab lives.
 * @param {Pick<LockManager, 'request'>} zamki
 * @param {string} nazwa
 * @returns {Promise<boolean>} false when another tab holds the claim; true also when the
 *   engine refuses the request (then firing goes on as without locks)
 */
function zajmij(zamki, nazwa) {
  return new Promise((wynik) => {
    zamki
      .request(nazwa, { ifAvailable: true }, (zamek) => {
        wynik(!!zamek);
        // held until the tab goes: a promise that never settles
        return zamek ? new Promise(() => {}) : undefined;
      })
      .catch(() => wynik(true));
  });
}

/**
 * The firing step of the ticker. While nothing is due it costs one look at the list; the
 * lock is asked for only when something is. While this tab waits for the lock or works
 * under it, its further ticks leave firing to that step, which fires whatever is due by
 * the time it holds the lock: nothing fires twice in one tab, nothing waits a tick more.
 * @param {Zaleznosci} z
 * @returns {(now: number) => void}
 */
export function zrobOdpalacz(z) {
  let czeka = false;

  /** @param {number} now */
  function odpalBezZamka(now) {
    z.dociagnij();
    odpalZalegle(z.alarmy(), now, z.odpal, () => z.zapisz());
  }

  /**
   * Under the lock.
   * @param {Pick<LockManager, 'request'>} zamki
   * @param {Alarm[]} moje filled with what this tab is to signal
   */
  async function oznacz(zamki, moje) {
    z.dociagnij();
    const due = doOdpalenia(z.alarmy(), z.teraz());
    if (!due.length) return;
    const nazwy = [...new Set(due.map(nazwaRoszczenia))];
    const zajete = await Promise.all(nazwy.map((n) => zajmij(zamki, n)));
    const wygrane = new Set(nazwy.filter((_, i) => zajete[i]));
    const wszystkie = new Set(nazwy);
    // The list may have been replaced meanwhile (another tab's save taken in): the
    // marks go on whatever alarms it holds now.
    for (const a of doOdpalenia(z.alarmy(), Infinity)) {
      const n = nazwaRoszczenia(a);
      if (!wszystkie.has(n)) continue;
      a.powiadomiono = true;
      if (wygrane.has(n)) moje.push(a);
    }
    if (moje.length) z.zapisz();
  }

  return function odpalNalezne(now) {
    if (czeka || !doOdpalenia(z.alarmy(), now).length) return;
    const zamki = z.zamki;
    if (!zamki) {
      odpalBezZamka(now);
      return;
    }
    czeka = true;
    /** what this tab is to signal; null while it has not had the lock */
    const wynik = { moje: /** @type {Alarm[]|null} */ (null) };
    /** @type {Promise<unknown>} */
    let prosba;
    try {
      prosba = zamki.request(NAZWA_ZAMKA, () => oznacz(zamki, (wynik.moje = [])));
    } catch (e) {
      prosba = Promise.reject(e);
    }
    prosba
      .catch(() => {})
      .then(() => {
        czeka = false;
        // Refused before the lock was had (a document that may not use it): as without.
        if (!wynik.moje) odpalBezZamka(z.teraz());
        else for (const a of wynik.moje) z.odpal(a);
      });
  };
}
