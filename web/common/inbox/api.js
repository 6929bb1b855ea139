// The lead refusals of today, as the inbox server counted them.
import { invoke } from '../invoke.js';

export const LEAD_REFUSAL_COMMANDS = Object.freeze({
  leadRefusals: 'inbox_lead_refusals',
});

// {day, budget, disk, rate}: today's refused leads by reason.
export function leadRefusalsToday() {
  return invoke(LEAD_REFUSAL_COMMANDS.leadRefusals, {});
}
