// Where the keyboard focus goes when the page changes under it, for every
// screen alike. After a change of screen the focus is on the new screen's
// heading (made focusable with tabIndex -1), so a keyboard or screen-reader
// user starts there and not at the top of the page. While a screen is shown,
// a focus that falls to the page body because its element went away goes
// to the screen's heading, and one that fell because its button was
// disabled while its action ran goes back to that button once it is enabled
// again. A focus the user moves elsewhere is never taken back.

const HEADING = 'h1, h2';
const WAIT_MS = 5000;

// The first heading drawn (a screen that waits for its code keeps the one
// before it in the page, hidden, until the new one is drawn).
function headingIn(container, skip) {
  for (const h of container.querySelectorAll(HEADING)) {
    if ((!skip || !h.closest(skip)) && h.getClientRects().length > 0) return h;
  }
  return null;
}

function focusHeading(heading, scroll) {
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus({ preventScroll: !scroll });
}

// An element that is no longer drawn: taken out of the page, or hidden
// with the view it belongs to.
const gone = (el, container) => !el.isConnected || !container.contains(el) || el.getClientRects().length === 0;

const onBody = (doc) => doc.activeElement === null || doc.activeElement === doc.body;

// After a change of screen: the container's first heading (outside `skip`)
// takes the focus as soon as it is drawn, unless the user has put the focus
// on something else of the page meanwhile. Gives the function that stops waiting.
export function focusScreenHeading(container, { skip = null, doc = container?.ownerDocument } = {}) {
  if (!container || !doc) return () => {};
  const from = doc.activeElement;
  const free = () => onBody(doc) || doc.activeElement === from || gone(doc.activeElement, doc.body);
  let stop = () => {};
  const attempt = () => {
    const heading = headingIn(container, skip);
    if (!heading) return false;
    if (!free()) return true;
    focusHeading(heading, true);
    return doc.activeElement === heading;
  };
  if (attempt()) return stop;
  const observer = new MutationObserver(() => {
    if (attempt()) stop();
  });
  observer.observe(container, { childList: true, subtree: true });
  const timer = doc.defaultView.setTimeout(() => stop(), WAIT_MS);
  stop = () => {
    observer.disconnect();
    doc.defaultView.clearTimeout(timer);
  };
  return stop;
}

// While a screen is shown: the focus that falls to the body from inside the
// container (its element taken out, hidden or disabled) is put back (above). Gives the function that stops watching.
export function keepFocusInScreen(container, { skip = null, doc = container?.ownerDocument } = {}) {
  if (!container || !doc) return () => {};
  let last = null;
  let dropped = null;
  // Until the focus is put back, each change of the container tries again:
  // a screen drawn in its place may show its heading only once its read has
  // answered, and a button comes back when its action ends.
  const restore = () => {
    if (!dropped) return;
    if (!onBody(doc)) {
      dropped = null;
      return;
    }
    if (gone(dropped, container)) {
      const heading = headingIn(container, skip);
      if (!heading) return;
      focusHeading(heading, false);
      if (doc.activeElement === heading) dropped = null;
    } else if (!dropped.disabled && !dropped.closest('[inert], [hidden]')) {
      const el = dropped;
      dropped = null;
      el.focus({ preventScroll: true });
    }
  };
  const onFocusIn = (e) => {
    last = e.target;
    dropped = null;
  };
  // A focus the user moves to nothing (a click on the page's background)
  // leaves an enabled element in place: that one is left alone.
  const onFocusOut = (e) => {
    const el = e.target;
    if (e.relatedTarget) return;
    doc.defaultView.setTimeout(() => {
      if (!onBody(doc)) return;
      if (el.disabled || gone(el, container)) {
        dropped = el;
        restore();
      }
    }, 0);
  };
  const observer = new MutationObserver(() => {
    if (!dropped && last && onBody(doc) && gone(last, container)) dropped = last;
    restore();
  });
  container.addEventListener('focusin', onFocusIn);
  container.addEventListener('focusout', onFocusOut);
  observer.observe(container, { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled'] });
  return () => {
    observer.disconnect();
    container.removeEventListener('focusin', onFocusIn);
    container.removeEventListener('focusout', onFocusOut);
  };
}
