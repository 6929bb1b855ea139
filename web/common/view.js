// A view written as data, for the few screens that are drawn both before
// React's code is loaded and by React: each element is
//   { tag, props, on, ref, key, children }
// where props are named as React names them (className, readOnly, style…),
// `on` names a handler for an event by React's name of it (change, submit,
// click), `ref` names a handler that takes the element, and children are
// elements, texts, nested lists, or null and false for nothing. One
// description is drawn into the DOM here and into React elements by
// viewReact.jsx, so both draw the same markup.

// An element of a view.
export function el(tag, props = null, ...children) {
  return { tag, props: props ?? {}, on: null, ref: null, key: null, children };
}

// The same element with handlers by name: on({ submit: 'unlock' }, el(...)).
export function on(handlers, node) {
  return { ...node, on: { ...node.on, ...handlers } };
}

export function isViewNode(value) {
  return value !== null && typeof value === 'object' && typeof value.tag === 'string' && 'children' in value;
}

// The children as one flat list, nothing left out.
export function childrenOf(node) {
  const out = [];
  const add = (c) => {
    if (c === null || c === undefined || c === false || c === true) return;
    if (Array.isArray(c)) c.forEach(add);
    else out.push(c);
  };
  add(node.children);
  return out;
}

// Attributes by React's prop names where the DOM's differ.
const ATTRIBUTE_NAMES = { className: 'class', htmlFor: 'for', autoComplete: 'autocomplete', tabIndex: 'tabindex' };
// Props that are DOM properties of their element rather than attributes;
// false leaves them off, as React does.
const BOOLEAN_PROPS = new Set(['disabled', 'readOnly', 'checked', 'open', 'hidden']);
const FORM_FIELDS = new Set(['input', 'textarea']);

// The DOM event that React's handler of `name` on `tag` listens to: a text
// field's onChange follows each input.
export function domEventOf(tag, name) {
  if (name === 'change' && FORM_FIELDS.has(tag)) return 'input';
  return name;
}

function setProp(element, name, value) {
  if (value === null || value === undefined) return;
  if (name === 'style') {
    // Written as React writes a style into markup, so that React takes the
    // element over as its own.
    const text = Object.entries(value).map(([key, v]) => `${key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}:${v}`);
    element.setAttribute('style', text.join(';'));
  } else if (BOOLEAN_PROPS.has(name)) {
    if (value) element[name] = true;
  } else if (name.startsWith('aria-') || name.startsWith('data-')) {
    element.setAttribute(name, String(value));
  } else if (typeof value === 'boolean') {
    if (value) element.setAttribute(ATTRIBUTE_NAMES[name] ?? name.toLowerCase(), '');
  } else {
    element.setAttribute(ATTRIBUTE_NAMES[name] ?? name.toLowerCase(), String(value));
  }
}

// Draws `node` as DOM nodes of `doc`. handlers[name] is called for the
// events the view names, with the DOM event; a name without a handler binds
// nothing. Gives the node and the element that asks for the focus
// (autoFocus: React focuses it once it is in the page, and so must the
// caller once the node is in the document).
export function viewToDom(node, doc, handlers = {}) {
  let autoFocus = null;
  const draw = (n) => {
    if (!isViewNode(n)) return doc.createTextNode(String(n));
    const element = doc.createElement(n.tag);
    const { value, autoFocus: focus, ...rest } = n.props;
    for (const [name, v] of Object.entries(rest)) setProp(element, name, v);
    for (const child of childrenOf(n)) element.appendChild(draw(child));
    // A field's value, as React sets it: the property and the attribute
    // (React keeps the value attribute in step); a list's by its option.
    if (value !== undefined && value !== null) {
      if (n.tag === 'select') element.value = String(value);
      else {
        element.defaultValue = String(value);
        element.value = String(value);
      }
    }
    // The attribute as React's markup has it (React takes the element over
    // with it); the focus is the caller's to give.
    if (focus) {
      element.setAttribute('autofocus', '');
      if (autoFocus === null) autoFocus = element;
    }
    for (const [event, name] of Object.entries(n.on ?? {})) {
      const handler = handlers[name];
      if (typeof handler === 'function') element.addEventListener(domEventOf(n.tag, event), handler);
    }
    return element;
  };
  const out = draw(node);
  return { node: out, autoFocus };
}

// The path of `element` below `root` as the indexes of the elements on the
// way, or null when it is not below it. Two drawings of one view have the
// same element at the same path.
export function pathOf(element, root) {
  const path = [];
  for (let at = element; at !== root; at = at.parentElement) {
    if (!at || !at.parentElement) return null;
    path.unshift([...at.parentElement.children].indexOf(at));
  }
  return path;
}

export function atPath(root, path) {
  let at = root;
  for (const i of path ?? []) {
    at = at?.children[i] ?? null;
  }
  return at;
}
