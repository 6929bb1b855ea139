// A link whose address came from a remote answer: an anchor for a web
// address, the address as plain text otherwise (see webAddress.js).
import React from 'react';
import { webAddress } from './webAddress.js';

export default function RemoteLink({ address, children }) {
  const href = webAddress(address);
  if (href === null) {
    return (
      <span className="remote-link-text">
        {children} <code>{String(address ?? '')}</code>
      </span>
    );
  }
  return (
    <a href={href} target="_blank" rel="noreferrer noopener">
      {children}
    </a>
  );
}
