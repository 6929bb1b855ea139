// The manager's AI analyst: the AI workspace (the module registry's
// ai_workspace) in its supervisor form, with the network roll-up as its only
// context.
import React from 'react';
import { ModuleSlot } from '../../common/moduleSlot.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { fetchRollup, rollupKey } from '../rollup/network.js';
import { EMPTY_ANALYST_CONTEXT, analystContext } from './analystContext.js';

export default function ManagerAiAnalyst({ terminalUserId }) {
  // The roll-up of the user asked for now; while it is read, or when it
  // failed, the analyst sees the empty context.
  const rollup = useCommand(rollupKey('analyst', terminalUserId), async () => analystContext((await fetchRollup(terminalUserId)) ?? undefined));
  const context = rollup.isLoading || rollup.error ? EMPTY_ANALYST_CONTEXT : (rollup.data ?? EMPTY_ANALYST_CONTEXT);
  return (
    <section className="card manager-ai-analyst">
      <ModuleSlot id="ai_workspace" documentContext={context} supervisorOnly terminalUserId={terminalUserId} />
    </section>
  );
}
