// Support tickets sent from the settings to the product's API.
import { apiBase } from '../../common/hosts.js';
import { RemoteFailure, postJson, remoteFailureText, requireAccepted } from '../../common/remote.js';
import { currentProduct } from '../../common/products/products.js';
import { errorText } from '../../common/invoke.js';

export const feedbackCategories = Object.freeze([
  { id: 'technical_error', label: '🐞 Техническая ошибка' },
  { id: 'ai_question', label: '🧠 Вопрос по работе ИИ' },
  { id: 'product_idea', label: '💡 Предложение по развитию' },
  { id: 'safety_report', label: '🛡️ Сообщить о неприемлемом контенте' },
]);

export const FEEDBACK_TOO_SHORT = 'Напишите чуть подробнее — от 10 символов.';
export const FEEDBACK_NO_USER = 'Не удалось определить идентификатор установки.';
export const FEEDBACK_THANKS = 'Спасибо! Мы получили сообщение и ответим в ближайшее время.';

export function checkFeedback(message, terminalUserId) {
  if (String(message ?? '').trim().length < 10) return FEEDBACK_TOO_SHORT;
  if (typeof terminalUserId !== 'string' || terminalUserId.trim() === '') return FEEDBACK_NO_USER;
  return null;
}

export function buildTicket({ terminalUserId, category, message, title, win = globalThis.window }) {
  const product = currentProduct();
  return {
    userId: terminalUserId,
    app_id: `terminal_${product.consumer_app ?? 'platform'}`,
    category,
    message: `[${title}] ${String(message).trim()}`,
    client_meta: {
      terminal_product: product.title_ru,
      userAgent: win?.navigator?.userAgent ?? '',
      language: win?.navigator?.language ?? '',
      viewport: { w: win?.innerWidth ?? 0, h: win?.innerHeight ?? 0 },
    },
  };
}

// Resolves once the API has accepted the ticket; rejects with the remote
// call's failure otherwise.
export async function sendTicket(ticket, options = {}) {
  const reply = await postJson(`${apiBase}/api/support/ticket`, ticket, { ...options, guard: ['message'] });
  requireAccepted(reply, (r) => r.ok);
}

// A failed send in the user's words, the technical cause after it; the text
// the user typed stays, so the form can be sent again.
export function feedbackFailureText(error) {
  if (error instanceof RemoteFailure) return `Не удалось отправить сообщение. ${remoteFailureText(error)}`;
  return `Не удалось отправить сообщение (${errorText(error)})`;
}
