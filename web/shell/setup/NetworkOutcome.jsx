// The line saying what a save did with a pasted connection code: connected,
// or stored and waiting for the network with the error (see networkOutcome).
import React from 'react';

export default function NetworkOutcome({ outcome }) {
  if (!outcome) return null;
  return (
    <p className={outcome.state === 'connected' ? 'ok network-outcome' : 'warn network-outcome'} role="status">
      {outcome.text}
    </p>
  );
}
