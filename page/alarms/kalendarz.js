// Calendar export (interface first; body in progress).
export function ics() {}
