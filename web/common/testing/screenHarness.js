// What the screen tests share: a screen mounted in happy-dom over a fake
// command bridge, and the few moves a user makes on it. Nothing here runs
// tests itself, so any test runner may import it.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';

// Tells React that updates are wrapped in act, so it warns of any that are not.
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const mounted = [];

// The bridge a screen sends its commands to: a command with a handler gets
// the handler's answer, any other gets what `fallback` gives for its name.
export function installBridge(handlers, fallback = () => null) {
  globalThis.window.webkit = {
    messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => (handlers[cmd] ? handlers[cmd](args) : fallback(cmd)) } },
  };
}

// The fallback of screens that read lists: an empty list for a `db_list` command.
export const emptyLists = (cmd) => (String(cmd).startsWith('db_list') ? [] : null);

// Renders the component into a fresh container in the page and gives the container.
export async function mountScreen(component, props) {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  mounted.push({ root, container });
  await act(async () => root.render(createElement(component, props)));
  return container;
}

// Unmounts what was mounted, takes its container out of the page and removes
// the bridge, so the next test starts from an empty page.
export async function unmountScreen() {
  while (mounted.length) {
    const { root, container } = mounted.pop();
    await act(async () => root.unmount());
    container.remove();
  }
  delete globalThis.window.webkit;
}

// Lets the answers already given and the renders they cause run to the end.
export const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

// The first button under `container` whose text matches `re`.
export const button = (container, re) => [...container.querySelectorAll('button')].find((b) => re.test(b.textContent));

// Types `value` into an input or a textarea the way the browser does, so React sees the change.
export function type(el, value) {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

// Gives the held answers one by one, letting each settle before the next.
export async function releaseHeld(held) {
  while (held.length) {
    await act(async () => held.shift()());
    await settle();
  }
}
