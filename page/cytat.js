// A value taken from a file (a key, a name, a file name) made fit to stand inside the
// page's own sentences.
//
// Such a value is the file author's text, and the page's sentence around it is ours: a
// line break in a key would let a file write a line of its own into a message (a forged
// "Wczytano …" under the refusal), and a right-to-left override or isolate would turn our
// words around it. So control characters, the bidirectional controls and the line and
// paragraph separators are shown as escapes (\n, \u202E), and a value that holds
// right-to-left letters (Hebrew, Arabic…) is isolated (U+2068 … U+2069), so that it is
// shown as it is written without reordering the page's own words and figures next to it.

// Cc (C0 and C1 controls), Bidi_Control (U+061C, U+200E/F, U+202A–E, U+2066–9), U+2028/9.
const NIEWIDOCZNE = /[\p{Cc}\p{Bidi_Control}\u2028\u2029]/gu;
const SKROTY = /** @type {Record<string, string>} */ ({ '\n': '\\n', '\r': '\\r', '\t': '\\t' });
// The blocks of the right-to-left scripts (Hebrew to Arabic Extended-A, their
// presentation forms, the historic ones of the supplementary planes).
const OD_PRAWEJ = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/**
 * The text with every control and bidirectional control character written as an
 * escape; the same text once more gives the same result.
 * @param {string} tekst
 */
export function zneutralizuj(tekst) {
  return tekst.replace(NIEWIDOCZNE, (z) => SKROTY[z] ?? `\\u${z.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}`);
}

/**
 * A text cut to `dl` code units with "…" when longer (never inside a surrogate pair).
 * @param {string} tekst
 * @param {number} [dl]
 */
export function skroc(tekst, dl = 40) {
  if (tekst.length <= dl) return tekst;
  const kod = tekst.charCodeAt(dl - 1);
  return `${tekst.slice(0, kod >= 0xd800 && kod <= 0xdbff ? dl - 1 : dl)}…`;
}

/**
 * A value to be quoted in a message: cut to `dl` code units, neutralised, and isolated
 * when it holds right-to-left letters.
 * @param {string} tekst
 * @param {number} [dl]
 */
export function cytuj(tekst, dl = 40) {
  const t = zneutralizuj(skroc(tekst, dl));
  return OD_PRAWEJ.test(t) ? `\u2068${t}\u2069` : t;
}
