// Draws a view written as data (view.js) as React elements: the handlers the
// view names come from `handlers`, by name. A child that is not a view
// element (a React element the caller puts in) is kept as it is.
import { createElement } from 'react';
import { childrenOf, isViewNode } from './view.js';

const reactEvent = (name) => 'on' + name[0].toUpperCase() + name.slice(1);

export function viewToReact(node, handlers = {}) {
  if (!isViewNode(node)) return typeof node === 'number' ? String(node) : node;
  const props = { ...node.props };
  if (node.key !== null) props.key = node.key;
  if (node.ref !== null && handlers[node.ref]) props.ref = handlers[node.ref];
  for (const [event, name] of Object.entries(node.on ?? {})) {
    if (handlers[name]) props[reactEvent(event)] = handlers[name];
  }
  return createElement(node.tag, props, ...childrenOf(node).map((c) => viewToReact(c, handlers)));
}
