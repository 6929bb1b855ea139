// The manager's AI analyst: the AI workspace (the module registry's
// ai_workspace) in its supervisor form, with the network roll-up as its only
// context.
import React, { useEffect, useState } from 'react';
import { ModuleSlot } from '../../common/moduleSlot.jsx';
import { fetchRollup } from '../rollup/network.js';
import { EMPTY_ANALYST_CONTEXT, analystContext } from './analystContext.js';

export default function ManagerAiAnalyst({ terminalUserId }) {
  const [context, setContext] = useState(EMPTY_ANALYST_CONTEXT);
  useEffect(() => {
    let alive = true;
    setContext(EMPTY_ANALYST_CONTEXT);
    fetchRollup(terminalUserId).then(
      (r) => alive && setContext(analystContext(r ?? undefined)),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [terminalUserId]);
  return (
    <section className="card manager-ai-analyst">
      <ModuleSlot id="ai_workspace" documentContext={context} supervisorOnly terminalUserId={terminalUserId} />
    </section>
  );
}
