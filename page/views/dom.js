// Small DOM helpers for the views. Texts always become text nodes, never markup.

/**
 * A new element with an optional class and text.
 * @template {keyof HTMLElementTagNameMap} K
 * @param {K} tag
 * @param {string} [klasa]
 * @param {string|null} [tekst]
 * @returns {HTMLElementTagNameMap[K]}
 */
export function el(tag, klasa, tekst) {
  const e = document.createElement(tag);
  if (klasa) e.className = klasa;
  if (tekst !== undefined && tekst !== null) e.textContent = tekst;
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
