// Reports the specialist's own theme wordings to the product's API. Callers
// start it and do not wait; it never fails and retries nothing.
import { postApiJson } from '../../../common/ai/remoteApi.js';
import { NETWORK_TIMEOUT_MS } from '../../../common/remote.js';
import { sanitizePii } from '../../../common/privacy/sanitize.js';
import { CUSTOM_THEMES_PATH, customThemesUploadBody } from '../taxonomy/themeSelection.js';

// Own wordings are typed free text: they pass through the sanitizer (with the
// case's markers when the caller gives them) before they are sent.
export async function uploadCustomThemes(input, deps = {}) {
  const { markers, ...rest } = input ?? {};
  const customThemes = (Array.isArray(rest.customThemes) ? rest.customThemes : []).map((t) =>
    typeof t === 'string' ? sanitizePii(t, markers ?? new Map()).sanitizedText : t,
  );
  const body = customThemesUploadBody({ ...rest, customThemes });
  if (body === null) return;
  try {
    await postApiJson(CUSTOM_THEMES_PATH, body, { timeoutMs: NETWORK_TIMEOUT_MS, contentType: 'application/json', ...deps, guard: ['custom_themes'] });
  } catch {
    // Nothing is shown: the wordings are a hint for the catalogue, not data.
  }
}
