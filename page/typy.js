// Shapes shared across the page, for the type checker only.

/**
 * @typedef {object} Wariant
 * @property {number} pd
 * @property {number} plon
 * @property {number} sek
 * @property {number} cena
 */

/**
 * One catalog item (or a user's event plant built as one).
 * @typedef {object} Pozycja
 * @property {string} n
 * @property {string} t
 * @property {string} f
 * @property {string|null} [id]
 * @property {number} pd
 * @property {number} plon
 * @property {number} sek
 * @property {number} cena
 * @property {number} [lvl]
 * @property {string} [pole]
 * @property {number} [evt]
 * @property {string} [odm]
 * @property {Record<string, Wariant>} [xl]
 * @property {string} [lvlZ]
 * @property {number} [pok]
 * @property {number} [ban]
 * @property {{n: string, ile: number}[]} [sklad]
 * @property {string} [swi]
 * @property {string} [sekZ]
 * @property {boolean} [sprawdz]
 * @property {number} [wlasna]
 */

/**
 * @typedef {object} Profil
 * @property {string} nazwa
 * @property {number} lvlG
 * @property {number} lvlB
 * @property {Record<string, boolean>} runy
 * @property {Record<string, string[]>} [planer] modifier ids the planner counts, per category
 */

/**
 * @typedef {object} RoslinaEventowa
 * @property {string} n
 * @property {number} sek
 * @property {number} pd
 * @property {number} cena
 */

/**
 * @typedef {object} Alarm
 * @property {string} nazwa
 * @property {number} koniec
 * @property {boolean} [powiadomiono]
 */

/**
 * An alarm that fell due while the program was closed and never fired: one line of
 * the note that tells the player so.
 * @typedef {object} Zalegly
 * @property {string} nazwa
 * @property {number} koniec
 */

/**
 * What the card shows: the chosen item and the choices made for it. The card owns it;
 * setting an alarm or writing a calendar file is handed a copy.
 * @typedef {object} WyborKarty
 * @property {Pozycja|null} wybrana
 * @property {string} wariant size variant, '0' for the plain item
 * @property {string} poleR field size of a crop
 * @property {Record<string, boolean>} mods ticked modifiers
 * @property {number} pola number of fields or pieces
 */

export {};
