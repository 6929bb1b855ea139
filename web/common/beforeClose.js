// Work that must be stored before the window closes (texts typed a moment
// ago whose save still waits for a pause in typing). The desktop shell asks
// the page for it when the user closes the window and closes only once it is
// done, or after a few seconds if the page does not answer.
const flushers = new Set();

// Registers `flush` (returns a promise or nothing) until the returned
// function is called.
export function onBeforeClose(flush) {
  flushers.add(flush);
  return () => flushers.delete(flush);
}

// Runs every registered flush; resolves once all have ended, whether or not
// they succeeded (a failed save has shown its error already).
export async function flushBeforeClose() {
  await Promise.allSettled([...flushers].map(async (flush) => flush()));
  return true;
}
