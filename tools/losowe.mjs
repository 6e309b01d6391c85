// A small seeded generator (mulberry32) for everything that must come out the same on
// every run: the synthetic benchmark catalog, the synthesised alarm sounds, the alarm
// soak test. Returns numbers in [0, 1).

/** @param {number} ziarno @returns {() => number} */
export function losowe(ziarno) {
  let s = ziarno >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
