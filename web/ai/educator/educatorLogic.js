// The educator free mode's own rules: the ids its requests carry and the
// notice of a used-up daily allowance.
import { EDUCATOR_RATE_LIMITED } from '../../common/ai/aiClient.js';

export const EDUCATOR_LIMIT_NOTICE = 'Достигнут суточный лимит бесплатных запросов. Попробуйте завтра или обратитесь к школьному психологу за полным доступом.';

// Both reads together; either failing leaves both ids absent.
export async function loadEducatorIds(invoke) {
  try {
    const [meta, config] = await Promise.all([invoke('installation_get_meta', {}), invoke('terminal_get_config', {})]);
    return { installId: meta?.install_id || undefined, terminalUserId: config?.terminal_user_id || undefined };
  } catch {
    return { installId: undefined, terminalUserId: undefined };
  }
}

// The notice a failed request leaves, or the one already shown.
export function noticeAfterError(current, message) {
  return message === EDUCATOR_RATE_LIMITED ? EDUCATOR_LIMIT_NOTICE : current;
}

// The key of the educator's ids read (useCommand).
export const educatorIdsKey = () => ['educatorIds'];
