// The page's DOM helpers, the one place where elements are made. Texts always become
// text nodes, never markup.

/**
 * A new element. The second argument is its class, or a record of what to set on it:
 * `class`, `text`, the properties `value` and `checked`, and anything else as an
 * attribute. Children go in after the text; a null child is left out.
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {string|Record<string, string|number|boolean>} [klasa]
 * @param {string|null} [tekst]
 * @param {(Node|string|null)[]} [dzieci]
 * @returns {HTMLElementTagNameMap[K]}
 */
export function el(tag, klasa, tekst, dzieci) {
  const e = document.createElement(tag);
  if (typeof klasa === 'string') {
    if (klasa) e.className = klasa;
  } else if (klasa) {
    for (const [k, v] of Object.entries(klasa)) {
      if (k === 'text') e.textContent = String(v);
      else if (k === 'class') e.className = String(v);
      else if (k === 'value' || k === 'checked') /** @type {any} */ (e)[k] = v;
      else e.setAttribute(k, String(v));
    }
  }
  if (tekst !== undefined && tekst !== null) e.textContent = tekst;
  if (dzieci) for (const d of dzieci) if (d !== null) e.append(d);
  return e;
}

/**
 * The element itself or its closest ancestor matching the selector.
 * @param {EventTarget|null} cel
 * @param {string} selektor
 * @returns {HTMLElement|null}
 */
export function najblizszy(cel, selektor) {
  const e = /** @type {Element|null} */ (cel);
  return e && typeof e.closest === 'function' ? /** @type {HTMLElement|null} */ (e.closest(selektor)) : null;
}

/** @param {string} id */
export function $(id) {
  return /** @type {HTMLElement} */ (document.getElementById(id));
}

/**
 * A button that opens a hidden file input, and what is done with the file picked.
 * @param {HTMLElement} przycisk
 * @param {HTMLInputElement} plik
 * @param {(f: File) => void} naPlik
 */
export function podepnijWyborPliku(przycisk, plik, naPlik) {
  przycisk.addEventListener('click', () => plik.click());
  plik.addEventListener('change', () => {
    const f = plik.files?.[0];
    // Cleared at once, so that picking the same file again is a change too.
    plik.value = '';
    if (f) naPlik(f);
  });
}
