import { describe, expect, it } from 'vitest';
import { loadNameDictionary } from '../../common/privacy/nameDictionary.js';
import { reverseGeocode } from '../setup/geocoders.js';
import { geocoderFailureText } from '../setup/mapField.js';
import { feedbackFailureText, sendTicket } from './feedback.js';

const silent = () => new Promise(() => {});
const offline = async () => {
  throw new TypeError('Failed to fetch');
};
const answer = (status, body) => async () => new Response(JSON.stringify(body), { status });
const ticket = { userId: 'term_1', category: 'technical_error', message: '[T] Не открывается окно' };

// As in the workspace, the dictionary of names is loaded before a ticket is
// sent: the sends below are limited to 30 ms, the guard's wait included.
await loadNameDictionary();

describe("remote failures in the user's language", () => {
  it.each([
    [silent, 'Не удалось отправить сообщение. Сервер не ответил вовремя (request timed out after 30 ms)'],
    [offline, 'Не удалось отправить сообщение. Нет связи с сервером (Failed to fetch)'],
    [answer(500, { error: 'queue full' }), 'Не удалось отправить сообщение. Сервер отклонил запрос (queue full)'],
  ])('a feedback send that fails %# is described in Russian, and the next send goes through', async (fetchImpl, text) => {
    const failed = await sendTicket(ticket, { fetchImpl, timeoutMs: 30 }).catch((e) => e);
    expect(feedbackFailureText(failed)).toBe(text);
    await expect(sendTicket(ticket, { fetchImpl: answer(200, {}), timeoutMs: 30 })).resolves.toBeUndefined();
  });

  it.each([
    [silent, 'Служба карт недоступна. Сервер не ответил вовремя (request timed out after 30 ms)'],
    [offline, 'Служба карт недоступна. Нет связи с сервером (Failed to fetch)'],
    [answer(503, {}), 'Служба карт недоступна. Сервер отклонил запрос (Геокодер: HTTP 503)'],
    [answer(200, { address: {} }), 'Не удалось определить населённый пункт. Приблизьте карту и попробуйте снова.'],
  ])('a geocoder failure %# is described in Russian', async (fetchImpl, text) => {
    const failed = await reverseGeocode(55.7, 37.6, { fetchImpl, timeoutMs: 30 }).catch((e) => e);
    expect(geocoderFailureText(failed)).toBe(text);
  });
});
