// The one clock of the page. Tests replace `zegar.teraz` (or the browser's clock) so that
// countdowns and alarms run without waiting.

export const zegar = { teraz: () => Date.now() };

/** @returns {number} milliseconds since the epoch */
export function teraz() {
  return zegar.teraz();
}
