// A value built on its first use and kept for the page's life: the page's
// tables and catalogues are built when a screen first reads them, so none of
// them is built while the page starts.
export function onFirstUse(build) {
  let built = false;
  let value;
  return () => {
    if (!built) {
      value = build();
      built = true;
    }
    return value;
  };
}
