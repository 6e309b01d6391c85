// The page's shared state. Every view reads from here and redraws its region from it;
// nothing else keeps a copy. Modules import these objects and change their members,
// so the bindings themselves never change.

/** @typedef {import('./typy.js').Pozycja} Pozycja */
/** @typedef {import('./typy.js').Alarm} Alarm */
/** @typedef {import('./typy.js').Profil} Profil */
/** @typedef {import('./typy.js').RoslinaEventowa} RoslinaEventowa */

/** View state for the life of the window; never stored except `alarmy`. */
export const stan = {
  grupa: 'wszystko',
  teren: 'wszystko',
  odmiana: 'wszystko',
  szukaj: '',
  sort: 'lvl',
  tylkoMoje: true,
  pokazEventy: false,
  /** @type {Pozycja|null} */
  wybrana: null,
  wariant: '0',
  poleR: '2x2',
  /** @type {Record<string, boolean>} */
  mods: {},
  pola: 1,
  /** @type {Alarm[]} */
  alarmy: [],
  /**
   * The planner: off at every start. Times are the last good ones typed: the return as
   * minutes after midnight, the time left to play in minutes.
   * @type {{wl: boolean, tryb: import('./planer/model.js').TrybPlanera, powrot: number, gra: number, cel: import('./planer/model.js').CelPlanera}}
   */
  planer: { wl: false, tryb: 'powrot', powrot: 7 * 60 + 30, gra: 120, cel: 'pd' },
};

export const DOMYSLNY_DZWIEK = 'dzwieki/kogut.mp3';

/** @returns {Profil} */
export function domyslnyProfil() {
  return { nazwa: 'Farma nr 1', lvlG: 300, lvlB: 12, runy: {} };
}

/** What the settings record keeps besides the alarms. */
export const ustawienia = {
  /** @type {Profil[]} never empty */
  profile: [domyslnyProfil()],
  aktywnyProfil: 0,
  /** @type {RoslinaEventowa[]} at most three */
  eventowe: [],
  dzwiekAlarmu: DOMYSLNY_DZWIEK,
  /** The desktop program keeps the alarms ringing once its window is closed. */
  dzwonPoZamknieciu: true,
  /** @type {import('./typy.js').Zalegly[]} alarms missed while the program was closed, until dismissed */
  zalegle: [],
};

/**
 * The one clock of the page. Tests replace `zegar.teraz` (or the browser's clock)
 * so that countdowns and alarms run without waiting.
 */
export const zegar = { teraz: () => Date.now() };

/** @returns {number} milliseconds since the epoch */
export function teraz() {
  return zegar.teraz();
}
