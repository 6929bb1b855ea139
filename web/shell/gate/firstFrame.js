// The profile gate's first frame, drawn before React's code is loaded: the
// profile list is asked for through the bridge and the gate drawn from the
// same view that ProfileGate.jsx draws (gateView.js, in the window's frame),
// so the password field is there while React's code is still on its way.
// Until React takes the frame over, the frame keeps the gate's state with
// the gate's own reducer (a choice in the list is drawn as React draws it)
// and holds back a submit or a click on "Удалить". At the hand-over React
// takes the frame's elements over with the state to go on from; the focus,
// its caret and the open sections are kept, and the held action is run once
// through React's handlers. Nothing here throws: a failure leaves the gate
// to React, drawn as without a first frame.
import { hasBridge } from '../../common/invoke.js';
import { platformOf } from '../../common/updates/dataFolder.js';
import { atPath, pathOf, viewToDom } from '../../common/view.js';
import { afterFirstFrame } from '../afterFirstFrame.js';
import { GATE_KIND, shellFrameView } from '../frameView.js';
import { listProfiles } from './gateLogic.js';
import { CHANGE_HANDLERS, changeAction, gateReducer, initialGateState } from './gateState.js';
import { gateView } from './gateView.js';

// The gate in the window's frame, as the root draws it (AppRoot.jsx).
export function firstFrameView(state, platform) {
  return shellFrameView({ kind: GATE_KIND, content: gateView(state, { platform }) });
}

// A text field's caret and selection, or null for an element without one.
function selectionOf(element) {
  try {
    if (typeof element.selectionStart !== 'number') return null;
    return { start: element.selectionStart, end: element.selectionEnd, direction: element.selectionDirection ?? 'none' };
  } catch {
    return null;
  }
}

// Draws the gate for the list's answer into `container`, replacing what it
// holds, and gives the frame: handOver() ends its own handling and gives
// what React goes on from (resumeAfterHandOver puts the rest back).
export function drawFirstFrame(container, answer, { bridgePresent, platform }) {
  const doc = container.ownerDocument;
  let state = initialGateState(answer, bridgePresent);
  let held = null;
  let live = true;

  // A submit or a click before React is there: the first one is kept (React's
  // gate is busy after it and takes no second), none goes to the browser.
  const hold = (kind) => (event) => {
    if (!live) return;
    event.preventDefault();
    if (held !== null) return;
    const target = event.currentTarget;
    held = { kind, path: pathOf(target, container), tag: target.tagName };
  };
  const handlers = { create: hold('submit'), unlock: hold('submit'), remove: hold('click') };
  for (const name of CHANGE_HANDLERS) {
    handlers[name] = (event) => {
      if (!live) return;
      const action = changeAction(state, name, event.target.value);
      if (!action) return;
      state = gateReducer(state, action);
      if (action.type === 'select') draw();
    };
  }
  function draw() {
    const { node, autoFocus } = viewToDom(firstFrameView(state, platform), doc, handlers);
    container.replaceChildren(node);
    autoFocus?.focus();
  }
  draw();

  return {
    handOver() {
      live = false;
      const active = doc.activeElement;
      const inside = active !== null && active !== container && container.contains(active);
      // The sections the user opened are closed for React to find its own
      // markup, and opened again after (resumeAfterHandOver).
      const opened = [...container.querySelectorAll('details')].filter((d) => d.open);
      const open = opened.map((d) => pathOf(d, container));
      for (const d of opened) d.open = false;
      return {
        state,
        held,
        focus: inside ? { path: pathOf(active, container), tag: active.tagName, selection: selectionOf(active) } : null,
        open,
      };
    },
  };
}

// The element at `path` below `container` if it is of the tag it was.
const same = (container, path, tag) => {
  const element = atPath(container, path);
  return element && element.tagName === tag ? element : null;
};

// After React's first commit into `container`, in the same task: the
// sections that were open are opened, the focus and the caret put back (or
// taken off React's field that asked for it, when the user had put it
// elsewhere), and the held action run once through React's handlers, as a
// submit event that no browser default follows. Where React took the
// frame's elements over they are the same elements and little changes; a
// hydration that found other markup draws the page anew, and this puts back
// the same on React's elements.
export function resumeAfterHandOver(container, handed) {
  const doc = container.ownerDocument;
  for (const path of handed.open) {
    const details = same(container, path, 'DETAILS');
    if (details) details.open = true;
  }
  const focused = handed.focus ? same(container, handed.focus.path, handed.focus.tag) : null;
  if (focused) {
    focused.focus({ preventScroll: true });
    const s = handed.focus.selection;
    if (s && typeof focused.setSelectionRange === 'function') focused.setSelectionRange(s.start, s.end, s.direction);
  } else if (handed.focus === null && container.contains(doc.activeElement)) {
    doc.activeElement.blur();
  }
  const target = handed.held ? same(container, handed.held.path, handed.held.tag) : null;
  if (!target) return;
  if (handed.held.kind === 'submit') target.dispatchEvent(new doc.defaultView.Event('submit', { bubbles: true, cancelable: true }));
  else target.click();
}

// Asks for the profile list and draws the frame into #root once it is
// answered. Gives a promise of { answer, frame, painted } (frame null when
// it could not be drawn; painted settles once it has been on the screen),
// or of null when the script could not even ask.
export function startFirstFrame(win = globalThis) {
  try {
    const container = win.document.getElementById('root');
    const bridgePresent = hasBridge();
    const platform = platformOf(win.navigator?.userAgent);
    return listProfiles().then((answer) => {
      let frame = null;
      try {
        if (container) frame = drawFirstFrame(container, answer, { bridgePresent, platform });
      } catch {
        frame = null;
        container?.replaceChildren();
      }
      return { answer, frame, painted: frame ? afterFirstFrame({ win, idle: false }) : Promise.resolve() };
    });
  } catch {
    return Promise.resolve(null);
  }
}

// Takes the first frame (startFirstFrame's promise) over once it has been
// painted, in one task: React takes the frame's elements over as they are
// (the frame's markup is React's own for the state it hands over, so React
// hydrates it, synchronously), the rest is put back, and the frame's own
// handlers do nothing from then on. Without a frame the list is asked for
// here and React draws the page into `container`. page(answer, state) gives
// the page's React element; react holds react-dom's createRoot, hydrateRoot
// and flushSync. Gives React's root.
export async function takeOverFirstFrame(first, container, page, react) {
  const early = await first;
  const answer = early?.answer ?? (await listProfiles());
  if (early?.frame) await early.painted;
  let handed;
  try {
    handed = early?.frame?.handOver() ?? null;
  } catch {
    handed = null;
  }
  const element = page(answer, handed?.state ?? null);
  let root = null;
  react.flushSync(() => {
    if (handed) {
      root = react.hydrateRoot(container, element);
    } else {
      root = react.createRoot(container);
      root.render(element);
    }
  });
  if (handed) resumeAfterHandOver(container, handed);
  return root;
}
