// A typed text with no case behind it (the AI workspace, the assistant and
// the academy without an active case), as it may leave: the profile's people
// by their markers, other first names by "[Имя]", then phones, e-mail
// addresses, documents, organisations and addresses. While the profile's
// names cannot be read it fails with the text the screens show for a
// request that was not sent.
import { uiText } from '../edition.js';
import { RemoteFailure, remoteFailureText } from '../remote.js';
import { PrivacyGuardUnavailable, guardText } from './guard.js';
import { pseudonymise } from './sanitize.js';

export async function outgoingFreeText(text) {
  try {
    return pseudonymise(await guardText(text));
  } catch (e) {
    if (e instanceof PrivacyGuardUnavailable) throw new Error(remoteFailureText(new RemoteFailure('privacy', e.message), uiText), { cause: e });
    throw e;
  }
}
