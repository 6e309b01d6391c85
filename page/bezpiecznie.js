// One failing view must not take the rest of the page with it: the alarms have to
// keep counting and firing whatever goes wrong in a drawing. A step that throws is
// cut short here and its error is handed to the webview's own error reporting (the
// developer console, never the user), so it is not silently lost either.

/** @param {unknown} blad */
export function zglosBlad(blad) {
  try {
    if (typeof reportError === 'function') reportError(blad);
    else setTimeout(() => { throw blad; }, 0);
  } catch {
    // nothing left to tell
  }
}

/**
 * Runs `krok`; an error in it ends that step only.
 * @param {() => void} krok
 */
export function bezpiecznie(krok) {
  try {
    krok();
  } catch (blad) {
    zglosBlad(blad);
  }
}
