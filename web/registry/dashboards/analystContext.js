// The context the manager's AI analyst sends with every question: the
// role and the roll-up as read (aggregated counts only, no names).
export function analystContext(rollup) {
  if (rollup === undefined) return JSON.stringify({ role: 'manager' }, null, 2);
  return JSON.stringify({ role: 'manager', rollup }, null, 2);
}

export const EMPTY_ANALYST_CONTEXT = analystContext(null);
