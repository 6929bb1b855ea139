// Keeps an answer in its place: each request takes a ticket, and an answer is
// shown only while its ticket is the current one. Moving on (another side of
// a switch, a reset, leaving the screen) voids the tickets handed out so far.
export function createRequestGuard() {
  let current = 0;
  let open = true;
  return {
    // A new ticket; the function it gives tells whether it is still current.
    begin() {
      current += 1;
      const mine = current;
      return () => open && mine === current;
    },
    // A ticket that stays current until the guard is voided or closed, for
    // screens whose requests may overlap and all count.
    share() {
      const at = current;
      return () => open && at === current;
    },
    void() {
      current += 1;
    },
    close() {
      open = false;
    },
  };
}
