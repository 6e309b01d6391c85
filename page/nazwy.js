// The one rule for a name that enters the program: a profile, an event plant, an alarm, a catalog
// record, an own sound's file name; typed, imported from a catalog, read back from the
// record or from a backup.
//
// A name is text that every part of the program can carry: the list draws it, the card
// puts it in a link, the schedule hands it to the desktop program as JSON, whose parser
// refuses the whole message for one broken character. So a name holds no lone surrogate
// (half of a UTF-16 pair: not a character, no UTF-8 exists for it), no control character
// (C0, DEL, C1: a NUL cuts a native string, a line break writes a line of its own), and is
// bounded. Where the program reads strictly (a backup, a catalog package), a name that
// breaks the rule is refused with its place named; where it must go on whatever it is
// given (the typed field, the stored record, the schedule), the name is mended the same
// way every time: a lone surrogate becomes U+FFFD, a control character a space, and the
// text is cut at the bound, never inside a pair.

/** The longest name the program keeps, in UTF-16 units: far above any typed or in the game. */
export const MAKS_NAZWY = 1000;

// A high surrogate with no low one after it, a low one with no high one before it; Cc.
const SUROGAT = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
const SUROGATY = new RegExp(SUROGAT.source, 'g');
const STERUJACY = /\p{Cc}/u;
const STERUJACE = /\p{Cc}/gu;

/** @param {string} z one UTF-16 unit */
const kod = (z) => `U+${z.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}`;

/**
 * Why `tekst` is no name, in Polish, or null when it is one.
 * @param {string} tekst
 * @param {number} [najwyzej]
 * @returns {string|null}
 */
export function wadaNazwy(tekst, najwyzej = MAKS_NAZWY) {
  if (tekst.length > najwyzej) {
    return `tekst ma ${tekst.length.toLocaleString('pl-PL')} znaków, a może mieć najwyżej ${najwyzej.toLocaleString('pl-PL')}`;
  }
  const s = SUROGAT.exec(tekst);
  if (s) return `zawiera niesparowaną połówkę znaku (${kod(s[0])}) na miejscu ${s.index + 1}`;
  const c = STERUJACY.exec(tekst);
  if (c) return `zawiera znak sterujący (${kod(c[0])}) na miejscu ${c.index + 1}`;
  return null;
}

/**
 * `tekst` made a name: lone surrogates as U+FFFD, control characters as spaces, cut to
 * `najwyzej` units (never inside a pair). A name comes back as it is.
 * @param {string} tekst
 * @param {number} [najwyzej]
 */
export function oczyscNazwe(tekst, najwyzej = MAKS_NAZWY) {
  let t = tekst.length > najwyzej ? tekst.slice(0, najwyzej) : tekst;
  // A pair cut in two by the bound loses its first half too.
  if (t.length < tekst.length && /[\ud800-\udbff]$/.test(t)) t = t.slice(0, -1);
  return t.replace(SUROGATY, '\ufffd').replace(STERUJACE, ' ');
}
